// A JavaScript library for the browser build's link (cmake/web-page.cmake): mends the GL
// emulation's calls on vertex attribute -1.
// The emulation asks each program it builds for its attributes by name and uses the location it
// gets, -1 when the program has none (one built for uncoloured vertices has no a_color), in
// vertexAttrib4fv and the other per-attribute calls. WebGL takes -1 as an index out of range:
// Firefox raises INVALID_VALUE, which the viewer's next renderer check finds, while Chromium
// lets it pass. The emulation's context drops exactly those calls, which have no attribute to
// act on; every other call goes through as it was, and any other error stays for the check.
mergeInto(LibraryManager.library, {
  $mendAttributeCalls__deps: ['$GL'],
  $mendAttributeCalls__postset: 'mendAttributeCalls();',
  $mendAttributeCalls: function() {
    var attributeCalls = [
      'vertexAttrib1f', 'vertexAttrib2f', 'vertexAttrib3f', 'vertexAttrib4f',
      'vertexAttrib1fv', 'vertexAttrib2fv', 'vertexAttrib3fv', 'vertexAttrib4fv',
      'vertexAttribPointer', 'enableVertexAttribArray', 'disableVertexAttribArray',
    ];
    var createContext = GL.createContext;
    GL.createContext = function(canvas, attributes) {
      var handle = createContext(canvas, attributes);
      var context = handle && GL.getContext(handle).GLctx;
      if (context) {
        attributeCalls.forEach(function(name) {
          var call = context[name];
          context[name] = function(index) {
            if (index !== -1) {
              return call.apply(context, arguments);
            }
          };
        });
      }
      return handle;
    };
  },
});

DEFAULT_LIBRARY_FUNCS_TO_INCLUDE.push('$mendAttributeCalls');
