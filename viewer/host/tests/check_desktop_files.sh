#!/bin/sh
# The desktop entry and the package type of vessa-viewer, checked with the
# desktop's own tools after installing them into a scratch data folder:
# the entry is valid, a *.vrpkg file is a report package, and both the
# package type and vessa-viewer:// addresses open with vessa-viewer.
#   check_desktop_files.sh SOURCE-FOLDER WORK-FOLDER
set -eu
src=$1
work=$2
for tool in desktop-file-validate update-mime-database update-desktop-database xdg-mime mimetype; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: run scripts/install-deps" >&2
    exit 1
  fi
done
rm -rf "$work"
mkdir -p "$work/data/applications" "$work/data/mime/packages" "$work/config"
# A generic desktop over the scratch folders only.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_DATA_DIRS="$work/data:/usr/share"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID 2>/dev/null || true
desktop-file-validate "$src/vessa-viewer.desktop"
cp "$src/vessa-viewer.desktop" "$work/data/applications/"
cp "$src/vessa-report-package.xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime"
update-desktop-database "$work/data/applications"
printf 'UEsDBBQAAAAIAA==\r\n' > "$work/sales.vrpkg"
fail=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: \"$2\", expected \"$3\"" >&2
    fail=1
  else
    echo "ok: $1: $2"
  fi
}
expect "xdg-mime query filetype sales.vrpkg" "$(xdg-mime query filetype "$work/sales.vrpkg")" application/x-vessa-report-package
expect "xdg-mime query default application/x-vessa-report-package" \
  "$(xdg-mime query default application/x-vessa-report-package)" vessa-viewer.desktop
expect "xdg-mime query default x-scheme-handler/vessa-viewer" \
  "$(xdg-mime query default x-scheme-handler/vessa-viewer)" vessa-viewer.desktop
exit $fail
