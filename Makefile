# The two commands of the README: `make run` and `make test`.
BUILD ?= build
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

.PHONY: deps configure build program run test test-asan test-tsan bench clean

# Install the Debian packages of tools/deps.txt, only when one is missing,
# and pdf.js and the Nu HTML checker for the tests (tools/pdfjs, tools/vnu).
deps:
	@missing=$$(tools/missing-deps tools/deps.txt); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
	@# pdf.js (Firefox's reader) for the tests that read PDFs back, from npm,
	@# into tools/pdfjs/node_modules; npm from Debian where node came without it.
	@command -v npm >/dev/null || $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends npm
	@[ -e tools/pdfjs/node_modules/pdfjs-dist/package.json ] || \
	  (cd tools/pdfjs && npm install --omit=optional --no-audit --no-fund --no-package-lock)
	@# The Nu HTML checker (vnu.jar) for the tests that check the HTML pages,
	@# into tools/vnu/node_modules; it runs on Debian's Java (its own
	@# install script, which would fetch a Java, is not run).
	@[ -e tools/vnu/node_modules/vnu-jar/build/dist/vnu.jar ] || \
	  (cd tools/vnu && npm install --omit=optional --ignore-scripts --no-audit --no-fund --no-package-lock)

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja

configure: deps $(BUILD)/build.ninja

# Before a first build, a word on how long it takes; Ninja then counts the
# steps as they are done ([done/all] and the step, on one line rewritten in
# place on a terminal). $(1): a file that only a build makes; $(2): the word.
define first_build_note
	@[ -e $(1) ] || echo "vaxo: $(2). Ninja counts the steps below as [done/all]."
endef

# Everything: the program, the test executables and the benchmarks.
build: configure
	$(call first_build_note,$(BUILD)/tests/tst_findreplace,a first build of the program with its tests and benchmarks has about 520 steps: under 10 minutes on an idle 8-core machine and over half an hour on a busy one)
	cmake --build $(BUILD) -j $(JOBS)

# The program alone, so that a first `make run` starts vaxo as soon as it is
# linked (the tests and benchmarks are built by `make test` and `make bench`).
program: configure
	$(call first_build_note,$(BUILD)/vaxo,a first build of the program has about 160 steps: 4 minutes on an idle 8-core machine and 10 to 40 on a busy one)
	cmake --build $(BUILD) -j $(JOBS) --target vaxo

# Starts vaxo on a working copy of the sample book; the copy is made once
# and kept, so what the author writes there survives the next `make run`.
run: program
	@mkdir -p $(BUILD)/run
	@[ -e $(BUILD)/run/vaxo-folder ] || cp -r sample/vaxo-folder $(BUILD)/run/
	cd $(BUILD)/run && ../vaxo

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
	  ctest --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own (not CI's
# default). Any report from the program's own code fails its test; the
# reports of Qt, the web engine and the system libraries it loads are
# suppressed in tools/sanitizers/, each with its reason.
ASAN_BUILD ?= build-asan
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS=$(SANITIZE)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE)"
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
	  ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0:suppressions=$(CURDIR)/tools/sanitizers/asan.supp \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizers/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tools/sanitizers/ubsan.supp \
	  ctest --output-on-failure -j $(JOBS)

# The threads that share the author's text (the recovery copies, the saves,
# the end signals) under ThreadSanitizer: only their units and their
# threaded test, in a build folder of their own (CI runs it after `make
# test`). Qt is not built for it: tools/sanitizers/tsan.supp names only Qt's
# and the system's libraries, and the hand-overs through Qt are marked in
# src/kits/threadmarks.h. Any report fails the run.
TSAN_BUILD ?= build-tsan
TSAN := -fsanitize=thread -fno-omit-frame-pointer
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAXO_THREAD_CHECK=ON \
	  "-DCMAKE_CXX_FLAGS=$(TSAN)" "-DCMAKE_EXE_LINKER_FLAGS=$(TSAN)"
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$(CURDIR)/tools/sanitizers/tsan.supp \
	  ctest --output-on-failure

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benches
	@ls $(BUILD)/bench/bench_* 2>/dev/null || true

clean:
	rm -rf $(BUILD)
