# The everyday targets. CMake does the real work, through the presets in CMakePresets.json: the
# packages the goals given need are installed first, once; then each target prepares what its
# build needs, configures and builds its preset, runs its tests through tools/run/test-run.sh,
# and checks what it made.
JOBS ?= $(shell nproc)
# Every build runs JOBS at once, cmake --build's and those of the workflow presets alike: a
# build's fixed sequence (configure, build, and for a package, package) is a workflow preset of
# CMakePresets.json, named as the goal.
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)

.PHONY: packages run test build configure bench screenshots clean sanitize fuzz windows test-windows \
	install uninstall package arm64 test-arm64 armhf test-armhf check-foreign-install-arm64 \
	check-foreign-install-armhf web serve-web test-web bench-web check-fresh check-release

# The build folders are named once, in CMakePresets.json (its hidden preset "folders");
# tools/run/build-folders.sh reads them from there, and each one used here must be found.
BUILD_FOLDERS := $(shell tools/run/build-folders.sh)
ifneq ($(.SHELLSTATUS),0)
$(error make: cannot read the build folders from CMakePresets.json (tools/run/build-folders.sh))
endif
folder = $(patsubst $(1)=%,%,$(filter $(1)=%,$(BUILD_FOLDERS)))
BUILD := $(call folder,NATIVE_BUILD)
SANITIZE_BUILD := $(call folder,SANITIZE_BUILD)
FUZZ_BUILD := $(call folder,FUZZ_BUILD)
WINDOWS_BUILD := $(call folder,WINDOWS_BUILD)
ARM64_BUILD := $(call folder,ARM64_BUILD)
ARMHF_BUILD := $(call folder,ARMHF_BUILD)
WEB_BUILD := $(call folder,WEB_BUILD)
# A folder given to make would build in one place while the tests look in another.
$(foreach v,BUILD SANITIZE_BUILD FUZZ_BUILD WINDOWS_BUILD ARM64_BUILD ARMHF_BUILD WEB_BUILD,$(if $(filter \
  command line,$(origin $(v))),$(error $(v)= is not taken: the build folders are named once, in \
  CMakePresets.json; to build elsewhere, use cmake --preset NAME -B FOLDER (docs/building.md)))$(if \
  $($(v)),,$(error make: the preset "folders" of CMakePresets.json names no folder for $(v))))

.DEFAULT_GOAL = build

# Every package list the goals given need (tools/packages/goals.mk), installed once, before
# anything runs; a goal that needs none, such as serve-web, installs nothing.
include tools/packages/goals.mk
LISTS = $(sort $(foreach goal,$(or $(MAKECMDGOALS),$(.DEFAULT_GOAL)),$(lists.$(goal))))
packages:
	$(if $(LISTS),@tools/run/ensure-packages.sh $(LISTS:%=tools/packages/%.txt),@true)

# The native build has the tests when a goal given needs them; a build folder once configured
# with them keeps them.
ifneq ($(filter test,$(LISTS)),)
TESTING = -DBUILD_TESTING=ON
else
TESTING = -DBUILD_TESTING=$(or $(shell sed -n 's/^BUILD_TESTING:BOOL=//p' $(BUILD)/CMakeCache.txt \
  2>/dev/null),OFF)
endif

# A checkout that cannot be written to (a read-only mount, say) is built and tested elsewhere,
# without make, whose folders are those of the presets (docs/building.md), in a new folder of
# the user's own that mktemp makes (mode 700, a name no one can take first).
UNWRITABLE_BUILD = make: cannot write the build folder $(BUILD): build and test in a new folder \
  of your own elsewhere: d=\$$(mktemp -d) && cmake --preset native -B \"\$$d\" -DBUILD_TESTING=ON \
  && cmake --build \"\$$d\" && tools/run/test-run.sh ctest --test-dir \"\$$d\" -LE web \
  (docs/building.md)
NEWLINE_CHECKOUT = make: CMake cannot build in a folder whose path holds a line break: move or \
  clone the checkout to a path without one
# CMake learns the system's library folders from the compiler's first run, whose temporary
# paths a line break in TMPDIR garbles (OpenGL is then not found): CMake runs with the default.
define newline


endef
CONFIGURE_ENV = $(if $(findstring $(newline),$(TMPDIR)),env -u TMPDIR)
# A configure that fails leaves no cache or compiler facts behind for the next run to reuse.
configure: packages
	@[ "$$(pwd | wc -l)" -eq 1 ] || { echo "$(NEWLINE_CHECKOUT)" >&2; exit 1; }
	@mkdir -p $(BUILD) 2>/dev/null && test -w $(BUILD) || { echo "$(UNWRITABLE_BUILD)" >&2; exit 1; }
	$(CONFIGURE_ENV) cmake --preset native $(TESTING) || \
	  { rm -rf $(BUILD)/CMakeCache.txt $(BUILD)/CMakeFiles/[0-9]*; exit 1; }

build: configure
	cmake --build --preset native

# The viewer starts in its build folder, beside its wood.ppm.
run: build
	cd $(BUILD) && ./simple-demo

# Always private virtual X servers: tests read pixels off the screen, and the windows of a
# desktop would get in the way; each of CTest's JOBS lanes has a server of its own, so tests that
# read pixels run side by side. The whole suite runs on bare servers, then the end-to-end tests
# run again with a window manager (openbox) framing, placing and focusing the viewer's window.
# tools/run/test-run.sh gives each run a temporary root of its own and removes it afterwards.
# A failing test's own output is shown, so that a log says why it failed.
CTEST = -j $(JOBS) --output-on-failure
TEST_RUN = tools/run/test-run.sh
# The ARM packages' checks under qemu run over a userland of their Depends, made (or kept) first
# when make arm64 or make armhf has made the package.
ARM64_CHECKS = $(and $(wildcard $(ARM64_BUILD)/simple-demo_*_arm64.deb),$(shell command -v qemu-aarch64))
ARMHF_CHECKS = $(and $(wildcard $(ARMHF_BUILD)/simple-demo_*_armhf.deb),$(shell command -v qemu-arm))
test: build
	$(if $(ARM64_CHECKS),tools/cross/arch-userland.sh arm64 $(ARM64_BUILD),@true)
	$(if $(ARMHF_CHECKS),tools/cross/arch-userland.sh armhf $(ARMHF_BUILD),@true)
	$(TEST_RUN) ctest --preset native $(CTEST)
	@echo "The end-to-end tests again, under the openbox window manager:"
	$(TEST_RUN) --window-manager ctest --preset native-wm $(CTEST)
	@echo "The browser page's checks (label web) run with make test-web."

# Google Benchmark tables; BENCH_ARGS passes its options, e.g. BENCH_ARGS=--benchmark_format=json.
bench: build
	$(BUILD)/bench/texture_read_bench $(BENCH_ARGS)
	tools/run/with-display.sh $(BUILD)/bench/frame_rate_bench $(BENCH_ARGS)
	tools/run/with-display.sh bench/idle_cpu.sh $(BUILD)

# Remakes every picture in docs/ from the running viewer, each in a private virtual X server.
screenshots: build
	cmake --build --preset native --target screenshot record_slide record_zoom
	tools/pictures/screenshots.sh $(BUILD) docs

clean:
	rm -rf $(BUILD)

# Installs the viewer, its texture, man page, menu entry and icon under PREFIX (inside DESTDIR,
# when given); `make uninstall` removes what the last install put there.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing was installed from $(BUILD)"; exit 1; }
	xargs -d '\n' rm -f <$(BUILD)/install_manifest.txt
	xargs -d '\n' -n 1 dirname <$(BUILD)/install_manifest.txt | sort -u | grep '/simple-demo$$' | \
	  xargs -r -d '\n' rmdir --ignore-fail-on-non-empty

# The Debian package <build>/simple-demo_<version>_<arch>.deb, installing under /usr.
package: build
	cmake --build --preset native --target package

# The whole suite, end-to-end tests included, built with AddressSanitizer and UBSan.
sanitize: export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
sanitize: configure
	cmake --workflow --preset sanitize
	$(TEST_RUN) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -LE web $(CTEST)
	@echo "The end-to-end tests again, under the openbox window manager:"
	$(TEST_RUN) --window-manager ctest --test-dir $(SANITIZE_BUILD) --output-on-failure \
	  -L end_to_end $(CTEST)

# Fuzzes the texture reader until stopped; FUZZ_SECONDS=N stops it after N seconds. The seeds
# are the reader tests' own cases.
FUZZ_SECONDS ?= 0
fuzz: build
	cmake --workflow --preset fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds
	$(BUILD)/tests/write_ppm_seeds $(FUZZ_BUILD)/seeds
	$(FUZZ_BUILD)/ppm_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds

# The Windows build: simple-demo.exe, its wood.ppm and the zip of both, cross-compiled with
# mingw-w64 against a static freeglut built (once) from Debian's source package.
windows: packages
	tools/cross/build-freeglut-windows.sh $(WINDOWS_BUILD)
	cmake --workflow --preset windows

# The Wine checks of that build alone (make test runs them too, when it is there). Its only job
# is that check, so a skip fails it.
NO_WINDOWS_BUILD = make test-windows: no $(WINDOWS_BUILD)/simple-demo.exe to check: run make windows first
test-windows: build
	@test -f $(WINDOWS_BUILD)/simple-demo.exe || { echo "$(NO_WINDOWS_BUILD)" >&2; exit 1; }
	$(TEST_RUN) --no-skips ctest --preset wine $(CTEST)

# The viewer for 64-bit and 32-bit ARM Linux, <arm64 build>/simple-demo_<version>_arm64.deb and
# <armhf build>/simple-demo_<version>_armhf.deb, made by the same CPack rules with Debian's cross
# compiler (the preset's toolchain file) against a sysroot of Debian's own packages of that
# architecture (unpacked once by mmdebstrap into the build's sysroot/; the host's dpkg is left
# alone). No display, no emulator: the package is then checked from outside.
#   $(call cross_package,ARCH,BUILD)   (ARCH is also the preset's name)
define cross_package
	tools/cross/arch-root.sh $(1) $(abspath $(2))/sysroot $$(sed 's/#.*//' tools/cross/sysroot.txt)
	rm -f $(2)/simple-demo_*_$(1).deb
	cmake --workflow --preset $(1)
	tools/checks/check-arch-package.sh $(1) $(2)
endef
arm64: packages
	$(call cross_package,arm64,$(ARM64_BUILD))
armhf: packages
	$(call cross_package,armhf,$(ARMHF_BUILD))

# An ARM package's checks alone (make test runs them too, when the package is there): the
# packaged viewer, unpacked, runs under qemu (qemu-aarch64, qemu-arm) over a userland of that
# architecture of the package's Depends, driven like the native one: the qemu preset's checks of
# that architecture's place. Its only job is that check: without the package, or with the check
# skipped, it fails.
#   $(call cross_test,ARCH,BUILD,PLACE)
define cross_test
	tools/cross/arch-userland.sh $(1) $(2)
	$(TEST_RUN) --no-skips ctest --preset qemu -R '^$(3)/' $(CTEST)
endef
test-arm64: build
	$(call cross_test,arm64,$(ARM64_BUILD),Arm64)
test-armhf: build
	$(call cross_test,armhf,$(ARMHF_BUILD),Armhf)

# Each ARM package installed with apt in a Debian root of its own architecture, run there
# (through qemu registered with binfmt_misc for the run only) against a virtual X server and
# held to the native first frame, then purged without a trace (as root; see
# tools/checks/check-foreign-install.sh).
check-foreign-install-arm64: build
	tools/run/with-display.sh tools/checks/check-foreign-install.sh arm64 $(ARM64_BUILD) $(BUILD)
check-foreign-install-armhf: build
	tools/run/with-display.sh tools/checks/check-foreign-install.sh armhf $(ARMHF_BUILD) $(BUILD)

# The README's two commands in a fresh root of each Debian release (12 bookworm, 13 trixie; or
# FRESH_RELEASES=...), recommended packages off, as on a new minimal machine: ./test, then ./run
# ended by ESC (as root; see tools/checks/check-fresh.sh).
FRESH_RELEASES ?= bookworm trixie
check-fresh: packages
	tools/checks/check-fresh.sh $(FRESH_RELEASES)

# The builds and tests of every download (tools/checks/release-steps.sh; or STEPS=...) in one
# fresh root of a Debian release (RELEASE=trixie unless told), in mount and PID namespaces of
# its own that leave nothing mounted or running (as root; see tools/checks/in-release.sh).
RELEASE ?= trixie
STEPS ?=
check-release: packages
	JOBS=$(JOBS) tools/checks/in-release.sh $(RELEASE) tools/checks/release-steps.sh $(STEPS)

# The Debian source package (debian/) built by dpkg-buildpackage in fresh roots of the machine's
# own Debian release from its Build-Depends, with and without its tests, natively and cross for
# arm64, then held to lintian, reprotest and the CPack packages of make package and make arm64
# (as root; see tools/checks/check-deb-source.sh).
.PHONY: deb-source
deb-source: packages package arm64
	tools/checks/check-deb-source.sh $(BUILD) $(ARM64_BUILD)

# The browser build: the page and the files it loads in its build's site/, from the viewer's own
# sources, with Debian's Emscripten; GLU's and freeglut's parts come from Debian's source
# packages, fetched once. (The preset gives Emscripten's optimiser Debian's acorn through
# NODE_PATH.)
WEB_SIZE_LIMIT_KB = 768
web: packages
	tools/cross/web-sources.sh $(WEB_BUILD)
	cmake --workflow --preset web
	@tools/checks/check-web-size.sh $(WEB_BUILD)/site $(WEB_SIZE_LIMIT_KB)

# Serves the page on 127.0.0.1 on a free port and prints its address; Ctrl-C stops it.
serve-web:
	node web/serve-web.mjs $(WEB_BUILD)/site

# puppeteer-core, at the version package-lock.json pins, for the browser checks, installed by
# npm: Debian's npm package when the machine's node has none (tools/packages/npm.txt).
BROWSER_DRIVER = driver/browser
$(BROWSER_DRIVER)/node_modules/.package-lock.json: $(BROWSER_DRIVER)/package-lock.json
	@command -v npm >/dev/null || tools/run/ensure-packages.sh tools/packages/npm.txt
	cd $(BROWSER_DRIVER) && npm ci --no-audit --no-fund

# The page checked in headless browsers through the viewer driver's browser back end, beside the
# native viewer (whose first frame it is held to) in a private virtual X server.
test-web: build web $(BROWSER_DRIVER)/node_modules/.package-lock.json
	$(TEST_RUN) --no-skips ctest --preset web $(CTEST)

# Each browser engine's load time and frame rate while sliding, beside the native viewer's, in
# a private virtual X server (Firefox's WebGL and WebKit's window need one).
bench-web: build web $(BROWSER_DRIVER)/node_modules/.package-lock.json
	tools/run/with-display.sh bench/web_engines.sh $(BUILD) $(WEB_BUILD)/site
