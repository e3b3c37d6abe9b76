#!/usr/bin/env bash
# Checks the README's run command as a new user meets it: a clean clone of the committed state,
# `scripts/run.sh` run there, the program offscreen. SKIVORA_EXIT_WHEN_SHOWN makes the program
# close its window as soon as it has been shown; the check passes when the command ends with
# status 0 and shut-down has written the settings file. The user has accepted the terms, seen
# this version's release notes and switched the demo off, since each of those waits in a dialog.
# The build takes as many jobs as CMAKE_BUILD_PARALLEL_LEVEL says (all cores when unset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$root" "$work/skivora"

home="$work/home"
settings="$home/config/skivora/sk_options.ini"
mkdir -p "$(dirname "$settings")" "$home/documents"
options="$root/src/document/Options.h"
version=$(sed -n 's/.*kAppVersion = "\([^"]*\)".*/\1/p' "$options")
license=$(sed -n 's/.*kCurrentLicenseVersion = "\([^"]*\)".*/\1/p' "$options")
printf '[Version]\nAppVersion=%s\nLastLicVer=%s\n[Demo]\nLoadAtStartup=0\n' "$version" "$license" >"$settings"

HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DOCUMENTS_DIR="$home/documents" \
  QT_QPA_PLATFORM=offscreen SKIVORA_EXIT_WHEN_SHOWN=1 \
  timeout 3600 "$work/skivora/scripts/run.sh"
grep -q '^PinSidebar=' "$settings"
echo "check-run: the run command built and started Skivora, showed its window and ended cleanly."
