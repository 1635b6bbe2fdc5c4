# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build designer run test fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The designer and what it runs beside it, without the tests and benchmarks.
designer: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tavik

# The designer opens the bundled sample template.
SAMPLE := $(CURDIR)/resources/sample/sample.vdp

run: designer
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/app/tavik "$(SAMPLE)"; \
	else \
	  xvfb-run -a -s "-screen 0 1600x1000x24" $(BUILD)/app/tavik "$(SAMPLE)"; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Not one of the README's commands: runs every fuzz target for FUZZ_SECONDS
# (see scripts/fuzz for the other settings).
FUZZ_SECONDS ?= 60
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

clean:
	rm -rf $(BUILD)
