# The two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

SANITIZE_DIR ?= build-sanitize

# The project's own builds: warnings fail them, and every part is built.
# BUILD_TYPE=Debian builds with Debian's flags (below) instead of a CMake
# build type's.
BUILD_TYPE ?= RelWithDebInfo
OWN_BUILD = -DTAVRENNE_WERROR=ON

# Debian's build flags with every hardening feature on (_FORTIFY_SOURCE,
# stack protector, full RELRO with immediate binding), as Debian builds its
# packages: with the build type None, so that they are the only ones. CMake
# has no place for CPPFLAGS, so they join CXXFLAGS.
debian_flags = $(shell DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))
DEBIAN_FLAGS = -DCMAKE_BUILD_TYPE=None \
	-DCMAKE_CXX_FLAGS="$(call debian_flags,CPPFLAGS) $(call debian_flags,CXXFLAGS)" \
	-DCMAKE_EXE_LINKER_FLAGS="$(call debian_flags,LDFLAGS)"
build_type = $(if $(filter Debian,$(BUILD_TYPE)),$(DEBIAN_FLAGS),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE))

PACKAGE_DIR ?= build-package

SOURCES = $(shell git ls-files '*.cpp' '*.h')

.PHONY: all deps configure build test run sanitize package package-check format format-check lint bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) $(build_type) $(OWN_BUILD) -DTAVRENNE_BENCHMARKS=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

run: build
	$(BUILD_DIR)/src/ui/tavrenne

# The whole suite under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; any report fails the run.
sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OWN_BUILD) -DTAVRENNE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The Debian packages, build-package/tavrenne_*.deb (the window) and
# build-package/tavrenne-codes_*.deb (the command line program, which the
# window's depends on): the programs alone, with Debian's flags, by Ninja,
# the tests left out; their dependencies found by dpkg-shlibdeps. Made twice
# from one commit each is the same file: its times are the commit's (or
# SOURCE_DATE_EPOCH's), and cpack runs under umask 022, as dpkg-buildpackage
# does, since the modes of a package's own members follow the umask.
# PACKAGE_OPTIONS are more options for cmake.
package: deps
	cmake -S . -B $(PACKAGE_DIR) -G Ninja $(DEBIAN_FLAGS) $(OWN_BUILD) \
		-DBUILD_TESTING=OFF -DTAVRENNE_BENCHMARKS=OFF $(PACKAGE_OPTIONS)
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && umask 022 && cpack

# The packages made the way a packager builds, twice, compared byte for
# byte, and checked by lintian.
package-check: deps
	scripts/package-check

# The tree's layout, as .clang-format has it: check it, or apply it.
format-check: deps
	clang-format --dry-run --Werror $(SOURCES)

format: deps
	clang-format -i $(SOURCES)

# clang-tidy with the checks of .clang-tidy over every source of the project
# (generated sources aside); any finding fails. The sources include the
# headers that uic and moc generate, so the tree is built first.
lint: build
	run-clang-tidy -p $(BUILD_DIR) -quiet -j $(JOBS) \
		-header-filter='^$(CURDIR)/(src|tests|bench)/' '^$(CURDIR)/(src|tests|bench)/'

# The benchmarks, built in the build folder with its own build type; ends
# with the table of ratios that the goals in README's Performance are.
bench: build
	bench/run $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(PACKAGE_DIR) build-debian build-release build-clang
