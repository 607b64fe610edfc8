# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

# Install the Debian packages of tools/deps.txt, only when one is missing.
deps:
	@missing=$$(tools/missing-deps tools/deps.txt); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts vaxo on a working copy of the sample book; the copy is made once
# and kept, so what the author writes there survives the next `make run`.
run: build
	@mkdir -p $(BUILD)/run
	@[ -e $(BUILD)/run/vaxo-folder ] || cp -r sample/vaxo-folder $(BUILD)/run/
	cd $(BUILD)/run && ../vaxo

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	@ls $(BUILD)/bench/bench_* 2>/dev/null || true

clean:
	rm -rf $(BUILD)
