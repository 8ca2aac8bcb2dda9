# The two everyday commands; CMake does the real work in build/.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)

.PHONY: run test build configure bench screenshots clean sanitize fuzz windows test-windows \
	install uninstall package arm64 test-arm64 web serve-web test-web bench-web

# The viewer alone needs only tools/packages/viewer.txt; tests, benchmarks and tools come in
# with the goals that use them. A build folder once configured with the tests keeps them.
PACKAGES = tools/packages/viewer.txt
ifneq ($(filter test test-windows test-arm64 test-web sanitize bench screenshots fuzz,$(MAKECMDGOALS)),)
PACKAGES += tools/packages/test.txt
TESTING = -DBUILD_TESTING=ON
else
TESTING = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)
endif
ifneq ($(filter package,$(MAKECMDGOALS)),)
PACKAGES += tools/packages/package.txt
endif
ifneq ($(filter screenshots,$(MAKECMDGOALS)),)
PACKAGES += tools/packages/screenshots.txt
endif

configure:
	@tools/run/ensure-packages.sh $(PACKAGES)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(TESTING)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The viewer starts in build/, beside its wood.ppm.
run: build
	cd $(BUILD) && ./simple-demo

# Always a private virtual X server: tests read pixels off the screen, and the windows of a
# desktop would get in the way. The whole suite runs on a bare server, then the end-to-end tests
# run again with a window manager (openbox) framing, placing and focusing the viewer's window.
# tools/run/test-run.sh gives each run a temporary root of its own and removes it afterwards.
CTEST = --output-on-failure -j $(JOBS)
define run_suite
	tools/run/test-run.sh $(CTEST) --test-dir $(1) -LE web
	@echo "The end-to-end tests again, under the openbox window manager:"
	tools/run/test-run.sh --window-manager $(CTEST) --test-dir $(1) -L end_to_end
endef

# The Windows build's checks under Wine run with the rest when that build and Wine are here.
WINE_CHECKS = $(and $(wildcard $(WINDOWS_BUILD)/simple-demo.exe),$(shell command -v wine))
# So do the arm64 package's checks under qemu when make arm64 has made the package: its userland
# is made (or kept) first.
ARM64_BUILD ?= build-arm64
ARM64_CHECKS = $(and $(wildcard $(ARM64_BUILD)/simple-demo_*_arm64.deb),$(shell command -v qemu-aarch64))
test: build
	$(if $(ARM64_CHECKS),tools/cross/arm64-userland.sh $(ARM64_BUILD),@true)
	$(call run_suite,$(BUILD))
	@$(if $(WINE_CHECKS),true,echo "Skipped the Windows build's checks under Wine: they need \
	  $(WINDOWS_BUILD)/simple-demo.exe (make windows) and wine")
	@$(if $(ARM64_CHECKS),true,echo "Skipped the arm64 package's checks under qemu: they need \
	  $(ARM64_BUILD)/simple-demo_<version>_arm64.deb (make arm64) and qemu-aarch64")
	@echo "The browser page's checks (label web) run with make test-web."

# Google Benchmark tables; BENCH_ARGS passes its options, e.g. BENCH_ARGS=--benchmark_format=json.
bench: build
	$(BUILD)/bench/texture_read_bench $(BENCH_ARGS)
	tools/run/with-display.sh $(BUILD)/bench/frame_rate_bench $(BENCH_ARGS)
	tools/run/with-display.sh bench/idle_cpu.sh $(BUILD)

# Remakes every picture in docs/ from the running viewer, each in a private virtual X server.
screenshots: build
	cmake --build $(BUILD) --target screenshot record_slide record_zoom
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

# The Debian package build/simple-demo_<version>_<arch>.deb, installing under /usr.
package: build
	cmake --build $(BUILD) --target package

# The whole suite, end-to-end tests included, built with AddressSanitizer and UBSan.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
sanitize: export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
sanitize: configure
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(call run_suite,$(SANITIZE_BUILD))

# Fuzzes the texture reader until stopped; FUZZ_SECONDS=N stops it after N seconds.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 0
fuzz: build
	@tools/run/ensure-packages.sh tools/packages/fuzz.txt
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) --target ppm_fuzz -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds
	$(BUILD)/tests/write_ppm_seeds $(FUZZ_BUILD)/seeds
	$(FUZZ_BUILD)/ppm_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds

# The Windows build: simple-demo.exe, its wood.ppm and the zip of both, cross-compiled with
# mingw-w64 against a static freeglut built (once) from Debian's source package.
windows:
	@tools/run/ensure-packages.sh tools/packages/viewer.txt tools/packages/windows.txt
	tools/cross/build-freeglut-windows.sh $(WINDOWS_BUILD)
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Wine checks of that build alone (make test runs them too, when it is there). Its only job
# is that check, so a skip fails it.
NO_WINDOWS_BUILD = make test-windows: no $(WINDOWS_BUILD)/simple-demo.exe to check: run make windows first
test-windows: build
	@test -f $(WINDOWS_BUILD)/simple-demo.exe || { echo "$(NO_WINDOWS_BUILD)" >&2; exit 1; }
	@tools/run/ensure-packages.sh tools/packages/windows.txt
	tools/run/test-run.sh --no-skips $(CTEST) --test-dir $(BUILD) -L wine

# The viewer for 64-bit ARM Linux, build-arm64/simple-demo_<version>_arm64.deb, made by the same
# CPack rules with Debian's aarch64 cross compiler against a sysroot of Debian's own arm64
# packages (build-arm64/sysroot, unpacked once by mmdebstrap; the host's dpkg is left alone).
# No display, no emulator: the package is then checked from outside.
ARM64_SYSROOT = $(abspath $(ARM64_BUILD))/sysroot
arm64:
	@tools/run/ensure-packages.sh tools/packages/viewer.txt tools/packages/package.txt \
	  tools/packages/arm64.txt
	tools/cross/arm64-root.sh $(ARM64_SYSROOT) $$(sed 's/#.*//' tools/cross/sysroot-arm64.txt)
	cmake -S . -B $(ARM64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DCMAKE_SYSROOT=$(ARM64_SYSROOT) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(ARM64_BUILD) -j $(JOBS)
	rm -f $(ARM64_BUILD)/simple-demo_*_arm64.deb
	cmake --build $(ARM64_BUILD) --target package
	tools/checks/check-arm64-package.sh $(ARM64_BUILD)

# The arm64 package's checks alone (make test runs them too, when the package is there): the
# packaged viewer, unpacked, runs under qemu-aarch64 over an arm64 userland of the package's
# Depends, driven like the native one. Its only job is that check: without the package, or
# with the check skipped, it fails.
test-arm64: build
	@tools/run/ensure-packages.sh tools/packages/arm64.txt
	tools/cross/arm64-userland.sh $(ARM64_BUILD)
	tools/run/test-run.sh --no-skips $(CTEST) --test-dir $(BUILD) -L qemu

# The README's two commands in a fresh Debian bookworm root, recommended packages off, as on a
# new minimal machine: ./test, then ./run ended by ESC (as root; see tools/checks/check-fresh.sh).
.PHONY: check-fresh
check-fresh:
	@tools/run/ensure-packages.sh tools/packages/fresh.txt
	tools/checks/check-fresh.sh

# The browser build: the page and the files it loads in $(WEB_BUILD)/site/, from the viewer's own
# sources, with Debian's Emscripten; GLU's and freeglut's parts come from Debian's source
# packages, fetched once. Emscripten's optimiser needs Debian's acorn, which a Node from
# elsewhere finds only through NODE_PATH.
WEB_BUILD ?= build-web
WEB_SIZE_LIMIT_KB = 768
web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web:
	@tools/run/ensure-packages.sh tools/packages/viewer.txt tools/packages/web.txt
	tools/cross/web-sources.sh $(WEB_BUILD)
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WEB_BUILD) -j $(JOBS)
	@tools/checks/check-web-size.sh $(WEB_BUILD)/site $(WEB_SIZE_LIMIT_KB)

# Serves the page on 127.0.0.1 on a free port and prints its address; Ctrl-C stops it.
serve-web:
	node web/serve-web.mjs $(WEB_BUILD)/site

# puppeteer-core, at the version package-lock.json pins, for the browser checks.
BROWSER_DRIVER = driver/browser
$(BROWSER_DRIVER)/node_modules/.package-lock.json: $(BROWSER_DRIVER)/package-lock.json
	@command -v npm >/dev/null || { echo "the browser checks need npm: apt-get install npm"; exit 1; }
	cd $(BROWSER_DRIVER) && npm ci --no-audit --no-fund

# The page checked in headless Chromium through the viewer driver's browser back end, beside the
# native viewer (whose first frame it is held to) in a private virtual X server. The browser
# needs no display.
test-web: build web $(BROWSER_DRIVER)/node_modules/.package-lock.json
	tools/run/test-run.sh --no-skips $(CTEST) --test-dir $(BUILD) -L web

# The page's load time, from opening it to its first drawn frame, in headless Chromium.
bench-web: $(BROWSER_DRIVER)/node_modules/.package-lock.json
	node bench/web_load_time.mjs $(WEB_BUILD)/site
