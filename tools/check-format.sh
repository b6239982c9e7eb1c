#!/usr/bin/env bash
# Fails when a C++ file of ours differs from .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' '*.inl' 2>/dev/null || true)
[ -n "$files" ] || exit 0
echo "$files" | xargs clang-format --dry-run --Werror
