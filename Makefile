# The two commands of the README, each doing its own set-up on a fresh Debian 12 machine.
#   make run    build in release mode, create the demo installation once, start the program
#   make test   build with AddressSanitizer + UndefinedBehaviorSanitizer and run every test
#   make bench  build in release mode and run the benchmarks
#   make fuzz   build the libFuzzer targets with clang and run each for FUZZ_SECONDS
#   make package  build the Debian package in build/package

PACKAGES := g++ cmake ninja-build pkg-config ccache qt6-base-dev libsqlite3-dev libsodium-dev \
            libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core postgresql libpq-dev \
            libzint-dev libzxing-dev libxml2-dev fonts-liberation2 poppler-utils \
            dpkg-dev librsvg2-bin lintian desktop-file-utils appstream openssl sqlite3 clang-format \
            cmake-format clang-tidy
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= 2
# Let ccache share results between checkouts in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps run test bench fuzz package format format-check clean
FUZZ_SECONDS ?= 120
FUZZ_TARGETS ?= rtf feed gs1 csv journal connection

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVRIN_BUILD_TESTS=OFF \
	  -DOVRIN_BUILD_BENCH=ON

# Only what it runs: the window and the company tool (the benchmarks are built by make bench).
run: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target torvadin torvadin-company
	./build/release/tools/torvadin-company install-demo
	./build/release/src/app/torvadin

# The tree as clang-format and cmake-format (.cmake-format.py) write it: a file that is not fails
# the tests before anything is built.
format-check: deps
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')
	cmake-format --check $$(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake')

test: deps format-check
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DOVRIN_SANITIZE=ON -DOVRIN_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
	cmake --build build/test -j $(JOBS)
	JOBS=$(JOBS) scripts/check-function-size build/test
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target benchmarks
	for b in build/release/bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; \
	done

fuzz: deps
	@dpkg-query -W -f='$${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || \
	  ($(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y clang libclang-rt-14-dev)
	CCACHE_DISABLE=1 cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DOVRIN_FUZZ=ON -DOVRIN_BUILD_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	for t in $(FUZZ_TARGETS); do mkdir -p build/fuzz/corpus-$$t && cp -n fuzz/corpus/$$t/* build/fuzz/corpus-$$t/; \
	  ./build/fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=65536 build/fuzz/corpus-$$t || exit 1; done

package: deps
	cmake -DJOBS=$(JOBS) -P cmake/BuildPackage.cmake

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
	cmake-format -i $$(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake')

clean:
	rm -rf build
