# Thin driver over CMake + Ninja. `make test` is what CI runs.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# The reader must see inputs as long as the longest pen file and beyond, not libFuzzer's 4 KiB.
FUZZ_MAX_LEN_penfile_reader ?= 131072
# The text form and path parsers take up to 8 MiB (the text bound), so they are fuzzed that far.
FUZZ_MAX_LEN_textform_asm ?= 8388608
FUZZ_MAX_LEN_path_text ?= 8388608
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
SAMPLE     ?= res/samples/sample.pen

BUILD_ARGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
SAN_ARGS   = -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF $(CMAKE_FLAGS)
FUZZ_ARGS  = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	-DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF $(CMAKE_FLAGS)

.PHONY: all deps build run test sanitize bench fuzz clean FORCE

all: build

deps:
	@scripts/install-deps

# A tree is configured once, and again from a fresh cache whenever the arguments it was configured
# with change (kept in a stamp beside it): otherwise an existing tree would quietly go on without
# new CMAKE_FLAGS, or keep old ones in its cache.
# $(1) the tree, $(2) its configure arguments.
define configured_tree
$(1)/configure-args.stamp: FORCE
	@mkdir -p $(1)
	@printf '%s\n' "$(strip $(2))" > $$@.new
	@if cmp -s $$@.new $$@; then rm $$@.new; else mv $$@.new $$@; fi
$(1)/build.ninja: $(1)/configure-args.stamp
	cmake --fresh -S . -B $(1) -G Ninja $(2)
endef
$(eval $(call configured_tree,$(BUILD),$(BUILD_ARGS)))
$(eval $(call configured_tree,$(SAN_BUILD),$(SAN_ARGS)))
$(eval $(call configured_tree,$(FUZZ_BUILD),$(FUZZ_ARGS)))

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/velmora $(SAMPLE)

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The QGIS export under real QGIS (about 1 GB of packages, so not part of `make deps`).
.PHONY: test-qgis
test-qgis: build
	@scripts/install-deps --qgis
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -R '^qgis_(export|package)_validation$$'

sanitize: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do \
		[ -f $$b ] && [ -x $$b ] || continue; \
		echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b || exit 1; \
	done

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
		[ -f $$f ] && [ -x $$f ] || continue; \
		name=$$(basename $$f); mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
		seeds=fuzz/seeds/$${name#fuzz_}; [ -d $$seeds ] || seeds=; \
		case $$name in \
			fuzz_penfile_reader) maxlen=-max_len=$(FUZZ_MAX_LEN_penfile_reader) ;; \
			fuzz_textform_asm) maxlen=-max_len=$(FUZZ_MAX_LEN_textform_asm) ;; \
			fuzz_path_text) maxlen=-max_len=$(FUZZ_MAX_LEN_path_text) ;; \
			*) maxlen= ;; \
		esac; \
		echo "== $$name ($(FUZZ_SECONDS) s)"; \
		QT_QPA_PLATFORM=offscreen $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$maxlen \
			$(FUZZ_BUILD)/corpus/$$name $$seeds || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
