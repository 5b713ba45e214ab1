# shellcheck shell=bash
# Shared by the tests in this folder; sourced, not run.
#
# Each test is called as
#   TEST CMAKE BUILD_DIR BINDIR DATADIR MANDIR [MORE...]
# where BINDIR, DATADIR and MANDIR are the GNUInstallDirs destinations.

readonly skip_status=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit "$skip_status"
}

# Reads the common arguments into cmake, build_dir, bindir, datadir and
# mandir, and leaves the rest in more_args.
read_arguments() {
    if [ "$#" -lt 5 ]; then
        echo "usage: $0 CMAKE BUILD_DIR BINDIR DATADIR MANDIR [MORE...]" >&2
        exit 2
    fi
    cmake=$1
    build_dir=$2
    bindir=$3
    datadir=$4
    mandir=$5
    shift 5
    # shellcheck disable=SC2034  # read by the tests that source this file
    more_args=("$@")

    local dir
    for dir in "$bindir" "$datadir" "$mandir"; do
        case $dir in
        /*) skip "the install destination $dir is absolute, so it cannot be moved into a temporary prefix" ;;
        esac
    done
}

# Makes a scratch folder, removed when the test ends, and puts its path in
# work_dir.
make_work_dir() {
    work_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrenne-test.XXXXXXXX")
    trap 'rm -rf -- "$work_dir"' EXIT
}

# Installs the whole build tree, or only the install component given (what
# one of the packages holds), into $work_dir/prefix and sets prefix; of a
# multi-config build, the configuration TAVRENNE_INSTALL_CONFIG names.
#   install_build_tree [COMPONENT]
install_build_tree() {
    prefix=$work_dir/prefix
    local config=()
    [ -z "${TAVRENNE_INSTALL_CONFIG:-}" ] || config=(--config "$TAVRENNE_INSTALL_CONFIG")
    [ "$#" -eq 0 ] || config+=(--component "$1")
    if ! env -u DESTDIR "$cmake" --install "$build_dir" "${config[@]}" --prefix "$prefix" \
            >"$work_dir/install.log" 2>&1; then
        cat "$work_dir/install.log" >&2
        fail "cmake --install $build_dir --prefix $prefix failed"
    fi
}
