# Copied into the build tree, where ctest reads it before running any test. Most tests need an
# X display; with none, one line says where to go instead of every such test failing alone.
set(CTEST_CUSTOM_PRE_TEST
  "sh -c 'test -n \"$DISPLAY\" || { echo \"no X display: run the tests with make test, which starts a private one\" >&2\; exit 1\; }'")
