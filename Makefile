# Front door: every target installs what is missing, builds, then acts.
PRESET ?= release
JOBS ?= $(shell nproc)

.PHONY: deps build test test-asan run bench format format-check clean web serve-web test-web fuzz

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

test:
	@bash scripts/test.sh $(PRESET)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

run:
	@bash scripts/run.sh $(ARGS)

# The browser build (build/web), its local server and its tests in headless Chromium.
web:
	@bash scripts/build-web.sh

serve-web:
	@bash scripts/serve-web.sh $(PORT)

test-web:
	@bash scripts/test-web.sh

# The fuzz targets under libFuzzer: make fuzz [TARGET=name] [SECONDS=600].
fuzz:
	@bash scripts/fuzz.sh $(or $(TARGET),all) $(or $(SECONDS),600)

# The renderer's benchmark draws: without a display it runs under Xvfb.
bench: build
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ./build/$(PRESET)/bench/qv_bench; \
	else ./build/$(PRESET)/bench/qv_bench; fi

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf build
