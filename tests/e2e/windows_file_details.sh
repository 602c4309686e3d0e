#!/usr/bin/env bash
# Reads the Windows executable's file details on the build machine, with the system's Python,
# where the distribution's pefile is installed.
# Usage: windows_file_details.sh RUNNER EXECUTABLE VERSION   (RUNNER is not needed)
set -u
source "$(dirname "$0")/common.sh"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
require_tool "$python"
"$python" "$(dirname "$0")/windows_file_details.py" "$2" "$3"
