#!/usr/bin/env bash
# Installs stand-in factory hearing profiles. On a user's machine the plug-in's installer puts factory
# profiles into <shared folder>/lib/profile/Factory/Default; without them the preset generator has no
# profile to work from. Copies ours there only when that folder holds no profile yet, so profiles that
# are already installed are never replaced. The app itself installs nothing.
set -euo pipefail

source_folder="$(cd "$(dirname "$0")/.." && pwd)/Resources/standin-profiles"
common_folder="${KAVO_PROGRAMDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}"
target_folder="$common_folder/Corvane/shared/lib/profile/Factory/Default"

shopt -s nullglob nocaseglob
existing=("$target_folder"/*.csv)
if (( ${#existing[@]} > 0 )); then
    echo "Factory hearing profiles already present in $target_folder"
    exit 0
fi

mkdir -p "$target_folder"
cp "$source_folder"/*.csv "$target_folder"/
echo "Installed stand-in factory hearing profiles into $target_folder"
