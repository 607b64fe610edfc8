#!/bin/sh
# Builds the background render's and the title protocol's tests with
# ThreadSanitizer (in build/tsan) and runs them; a data race ends the run
# with exit code 66. Qt, WebEngine and the sound libraries are not
# instrumented: their own accesses and locks are invisible to the
# sanitizer, so only accesses made by the program's own code are checked
# (ignore_noninstrumented_modules). The render hands its work and its
# result over under a mutex of ours, which the sanitizer does see.
#
#     tests/convert/tsan_render.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${TSAN_OUT:-$root/build/tsan}

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$out" --target tst_render tst_titles

export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QT_MEDIA_BACKEND=gstreamer
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1"
for t in tst_render tst_titles; do
    "$out/tests/$t"
done
