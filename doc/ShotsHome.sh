#!/bin/sh
# Runs the manual's screenshot maker in a home that reads like a reader's own
# (/home/alex), so the folders the windows show are what a user sees, not the build
# tree. /home gets a private writable overlay in a mount namespace of the run's own:
# the real /home is never written. Where no namespace can be had (a restricted
# build container), the shots run in the build's own home and the build says so.
#   ShotsHome.sh <fallback home> <command> [arguments...]
set -u
fallback=$1
shift
user_home=/home/alex

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/upper" "$work/work"

inner='mount -t overlay overlay -o "lowerdir=/home,upperdir=$1/upper,workdir=$1/work" /home || exit 97
home=$2
shift 2
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/Pictures" || exit 97
exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" "$@"'

if [ "$(id -u)" = 0 ]; then
    namespace="unshare --mount"
else
    namespace="unshare --user --map-root-user --mount"
fi
if $namespace true 2>/dev/null; then
    $namespace sh -c "$inner" shots "$work" "$user_home" "$@"
    status=$?
    [ "$status" != 97 ] && exit "$status"
fi
echo "manual shots: no private /home here; the screenshots show the build's folders" >&2
mkdir -p "$fallback"
exec env HOME="$fallback" XDG_CONFIG_HOME="$fallback/config" XDG_DATA_HOME="$fallback/data" \
    XDG_CACHE_HOME="$fallback/cache" "$@"
