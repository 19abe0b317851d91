# Two entry points for a fresh Debian machine: `make install` and `make test`.
# Where `make install` puts the plug-ins: as root the system folder hosts scan by default, otherwise the user's.
VSTDIR ?= $(if $(filter 0,$(shell id -u)),/usr/local/lib/vst,$(HOME)/.vst)
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps test-deps build install test clean

deps:
	bash scripts/install-deps

test-deps:
	bash scripts/install-deps --tests

# BUILD_TARGETS narrows the build; empty builds everything (the tests need it all).
BUILD_TARGETS ?=

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) $(if $(BUILD_TARGETS),--target $(BUILD_TARGETS))

# Only what is installed: the plug-ins with their resources.
install: deps
	$(MAKE) build BUILD_TARGETS=orvanne_plugins
	cmake --install $(BUILD) --prefix "$(VSTDIR)"
	@bash scripts/report-install "$(VSTDIR)"

test: test-deps
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-tsan
