# The two everyday commands; CMake does the real work in build/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build configure bench screenshot clean

configure:
	@tools/ensure-packages.sh
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The viewer starts in build/, beside its wood.ppm.
run: build
	cd $(BUILD) && ./simple-demo

test: build
	tools/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/texture_read_bench
	tools/with-display.sh $(BUILD)/bench/frame_rate_bench $(BUILD)
	tools/with-display.sh bench/idle_cpu.sh $(BUILD)

# Remakes docs/screenshot.png from the running viewer (needs libpng-dev).
screenshot: build
	tools/with-display.sh tools/screenshot.sh $(BUILD) docs/screenshot.png

clean:
	rm -rf $(BUILD)
