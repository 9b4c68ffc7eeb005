# Everything starts here: `make demo` and `make test` work on a fresh Debian 12 machine.
BUILD_DIR  ?= build
JOBS       ?= 2
CMAKE_ARGS ?=
CTEST_ARGS ?=
TSAN_DIR   ?= build-tsan
FUZZ_DIR   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SEED  ?=
WIN_DIR    ?= build-win
ARM64_DIR  ?= build-arm64
DEMO_DIR   ?= out/demo
# A punchy setting for a loop that peaks at -1 dBFS: onsets keep their peak while
# the body drops.
DEMO_SETTINGS ?= --punch 25 --speed 30 --release 60 --output -11

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps configure build test check-sanitizers fuzz fuzz-short install package demo screenshot skin bench clean \
  windows test-windows screenshot-windows arm64 test-arm64 test-debian13

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The GUI tests need a display: the whole suite runs under a private Xvfb.
test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)
	$(MAKE) --no-print-directory check-sanitizers
	$(MAKE) --no-print-directory fuzz-short

# ThreadSanitizer over the threaded signal-path tests (framework included).
check-sanitizers: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=thread \
	  -DCORVANE_BUILD_PLUGIN=OFF -DCORVANE_BUILD_BENCHMARKS=OFF -DCORVANE_BUILD_TOOLS=OFF -DCORVANE_TSAN_ONLY=ON
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j $(JOBS) -L tsan

# libFuzzer over the saved-state reader and over the audio readers the renderer uses,
# in a clang build with ASan and UBSan over the whole program; runs each for
# FUZZ_SECONDS and prints the executions. New inputs and crash reproducers stay in
# $(FUZZ_DIR); the committed seeds in tests/fuzz/corpus and tests/fuzz/audio-corpus
# are only read.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_FUZZ=ON \
	  -DCORVANE_SANITIZE=fuzzer-no-link,address,undefined \
	  -DCORVANE_BUILD_PLUGIN=OFF -DCORVANE_BUILD_TOOLS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target state_fuzzer audio_fuzzer audio_fuzz_seeds
	tests/fuzz/run-fuzzer.sh $(FUZZ_DIR) state $(FUZZ_SECONDS) $(FUZZ_SEED)
	tests/fuzz/run-fuzzer.sh $(FUZZ_DIR) audio $(FUZZ_SECONDS) $(FUZZ_SEED)

# The test suite's run: short (10 s each), and with a fixed seed so that it does not
# turn up a different finding on each run; `make fuzz` explores afresh each time.
fuzz-short:
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10 FUZZ_SEED=1

install: build
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf $(HOME)/.vst3/Corvane.vst3 $(HOME)/.lv2/Corvane.lv2 $(HOME)/.vst3/CorvaneStudio.vst3 $(HOME)/.lv2/CorvaneStudio.lv2
	cp -R $(BUILD_DIR)/plugins/corvane/Corvane_artefacts/Release/VST3/Corvane.vst3 $(HOME)/.vst3/
	cp -R $(BUILD_DIR)/plugins/corvane/Corvane_artefacts/Release/LV2/Corvane.lv2 $(HOME)/.lv2/
	cp -R $(BUILD_DIR)/plugins/corvane-studio/CorvaneStudio_artefacts/Release/VST3/CorvaneStudio.vst3 $(HOME)/.vst3/
	cp -R $(BUILD_DIR)/plugins/corvane-studio/CorvaneStudio_artefacts/Release/LV2/CorvaneStudio.lv2 $(HOME)/.lv2/
	@echo "Installed Corvane.vst3 and CorvaneStudio.vst3 into $(HOME)/.vst3, Corvane.lv2 and CorvaneStudio.lv2 into $(HOME)/.lv2"

# The Debian package out/corvane_<version>-<revision>_<arch>.deb, built by CPack from
# the install rules in packaging/ (`sudo apt install ./out/corvane_*_ARCH.deb` installs it).
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane_package_files
	rm -rf $(BUILD_DIR)/package
	cd $(BUILD_DIR) && cpack --config CPackConfig.cmake -B package
	mkdir -p out
	cp $(BUILD_DIR)/package/*.deb out/
	@ls -l $(BUILD_DIR)/package/*.deb

# Hear and see what Corvane does: a synthesised drum loop through corvane-render.
demo: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane-render corvane-demo-loop
	mkdir -p $(DEMO_DIR)
	$(BUILD_DIR)/devtools/demo-loop/corvane-demo-loop $(DEMO_DIR)/drums.wav
	$(BUILD_DIR)/apps/render/corvane-render $(DEMO_DIR)/drums.wav $(DEMO_DIR)/drums-corvane.wav \
	  $(DEMO_SETTINGS) --plot $(DEMO_DIR)/drums-corvane.png
	@echo
	@echo "Before: $(abspath $(DEMO_DIR))/drums.wav"
	@echo "After:  $(abspath $(DEMO_DIR))/drums-corvane.wav"
	@echo "Plot:   $(abspath $(DEMO_DIR))/drums-corvane.png"

# Measures what Corvane and Corvane Studio do to drums and steady tones and redraws
# every plot in docs/; commit them, and paste the printed tables into the page each
# is printed under (docs/sound.md, README.md, docs/sound-studio.md) where they differ.
.PHONY: docs
docs: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane-sound-figures
	$(BUILD_DIR)/devtools/sound-figures/corvane-sound-figures docs

# The real window: the Standalone app under a private Xvfb, captured to out/screenshot.png.
screenshot: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Corvane_Standalone
	xvfb-run -a -s "-screen 0 1280x1024x24" scripts/screenshot.sh \
	  $(BUILD_DIR)/plugins/corvane/Corvane_artefacts/Release/Standalone/Corvane out/screenshot.png

# Redraws the editor's skin into plugins/corvane/ (commit the result).
skin: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane-skin-gen
	$(BUILD_DIR)/devtools/skin/corvane-skin-gen plugins/corvane/CorvaneSkin.png

# The peer benchmark compares with Calf's Transient Designer (Debian's calf-plugins),
# the renderer with sox.
bench: build
	@scripts/install-deps.sh calf-plugins sox
	test ! -x $(BUILD_DIR)/benchmarks/dsp/corvane_dsp_bench || $(BUILD_DIR)/benchmarks/dsp/corvane_dsp_bench
	$(BUILD_DIR)/benchmarks/peer/corvane_peer_bench
	benchmarks/render/versus-sox.sh $(BUILD_DIR)/apps/render/corvane-render
	$(BUILD_DIR)/benchmarks/render/corvane_batch_bench

# Windows, cross-built with MinGW-w64 into $(WIN_DIR) (cross/windows/): the VST3 bundle, the
# Standalone app, the renderer, the installer and a zip in $(WIN_DIR)/dist.
windows:
	cross/windows/build.sh $(WIN_DIR)
	cross/windows/package.sh $(WIN_DIR)

# Its tests under Wine; the renderer is compared with the Linux one on the demo loop.
test-windows: windows configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane-render corvane-demo-loop
	cross/windows/test.sh $(WIN_DIR) $(BUILD_DIR) $(DEMO_SETTINGS)

# The Windows editor under Wine, captured to out/screenshot-windows.png.
screenshot-windows: windows
	xvfb-run -a -s "-screen 0 1280x1024x24" cross/windows/screenshot.sh $(WIN_DIR) out/screenshot-windows.png

# 64-bit ARM Linux, cross-built into $(ARM64_DIR) (cross/arm64/): the VST3 and LV2 bundles,
# the Standalone app, the renderer and out/corvane_<version>-<revision>_arm64.deb.
arm64:
	cross/arm64/build.sh $(ARM64_DIR)
	$(MAKE) --no-print-directory package BUILD_DIR=$(ARM64_DIR)

# Its tests under qemu-user, and its renders against this machine's, bit for bit.
test-arm64: arm64 configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane-render render_arch_tests
	cross/arm64/test.sh $(ARM64_DIR) $(BUILD_DIR)

# The README's two commands in a fresh Debian 13 root (debootstrap), as a newcomer
# runs them; about an hour, so not part of make test or CI.
test-debian13:
	scripts/test-debian13.sh

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(WIN_DIR) $(ARM64_DIR) out
