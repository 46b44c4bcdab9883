#!/usr/bin/env bash
# The Debian package: build it from this build tree, unpack it into a throwaway
# root, check what it installs and depends on, create a demo installation with
# the packaged shopdesk-setup and start the packaged shopdesk offscreen, through
# its launcher, up to the login dialog.
set -euo pipefail
build="${1:?build folder}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/out/shopdesk_*.deb)"

depends="$(dpkg-deb -f "$deb" Depends)"
has_dependency() { case ", $depends," in *", $1"[\ ,]*) return 0 ;; *) return 1 ;; esac; }
# Qt loads these as plugins, so no linker sees them.
for p in libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins; do
  has_dependency "$p" || fail "Depends lacks $p: $depends"
done

# Bar codes are drawn by libzint at run time.
case "$depends" in *libzint*) ;; *) fail "Depends lacks the libzint runtime: $depends" ;; esac

# apt finds every dependency by its name.
apt-get install -s "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }

root="$work/root"
dpkg -x "$deb" "$root"
opt="$root/opt/shopdesk"
# Every shared library a program links directly comes with a dependency on its package.
for program in shopdesk linkconf shopdesk-setup; do
  needed="$(objdump -p "$opt/$program" | awk '$1 == "NEEDED" {print $2}')"
  for lib in $(ldd "$opt/$program" | awk -v needed="$needed" \
                 'BEGIN {split(needed, n, "\n"); for (i in n) want[n[i]] = 1} want[$1] && $3 ~ /^\// {print $3}'); do
    owner="$(dpkg -S "$lib" 2>/dev/null || dpkg -S "/usr$lib" 2>/dev/null || dpkg -S "${lib#/usr}" 2>/dev/null)" \
      || fail "no package holds $lib"
    pkg="${owner%%:*}"
    has_dependency "$pkg" || fail "$program links $lib of $pkg, which Depends lacks: $depends"
  done
done
for f in shopdesk linkconf shopdesk-setup shopdesk-launch skin.skn 自定义报表1.sdr 自定义报表6.sdr 吊牌40x60.sdr 吊牌30x50.sdr; do
  [ -e "$opt/$f" ] || fail "the package lacks /opt/shopdesk/$f"
done
for l in shopdesk linkconf shopdesk-setup; do
  target="$(readlink "$root/usr/bin/$l")" || fail "/usr/bin/$l is not a link"
  [ -x "$root$target" ] || fail "/usr/bin/$l points at $target, which the package does not hold"
done
for d in shopdesk linkconf; do
  entry="$root/usr/share/applications/$d.desktop"
  [ -f "$entry" ] || fail "no desktop entry for $d"
  grep -qx 'Categories=Office;' "$entry" || fail "$d is not in the Office menu"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon of $d missing"
  exec="$(sed -n 's/^Exec=//p' "$entry")"
  [ -L "$root/usr/bin/$exec" ] || fail "$d starts $exec, which is not in /usr/bin"
done

# A plain install into an installation folder carries only the programs: it
# never overwrites the skin or receipt templates a shop has changed there.
cmake --install "$build" --prefix "$work/plain" >/dev/null
[ -x "$work/plain/shopdesk" ] && [ -x "$work/plain/shopdesk-setup" ] || fail "plain install incomplete"
for f in usr shopdesk-launch skin.skn 自定义报表1.sdr; do
  [ ! -e "$work/plain/$f" ] || fail "plain install holds the package's $f"
done

shop="$work/shop"
"$opt/shopdesk-setup" --dir "$shop" --admin-password secret --demo >/dev/null || fail "shopdesk-setup"
[ -f "$shop/data.db" ] && [ -f "$shop/kf.ini" ] && [ -f "$shop/skin.skn" ] || fail "installation incomplete"

# The launcher under the name /usr/bin gives it; the installation named in ~/.config/shopdesk/home.
mkdir -p "$work/bin" "$work/home/.config/shopdesk"
ln -s "$opt/shopdesk-launch" "$work/bin/shopdesk"
echo "$shop" >"$work/home/.config/shopdesk/home"
out="$(cd "$work" && env -u SHOPDESK_HOME -u XDG_CONFIG_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen \
       SHOPDESK_EXIT_AT_LOGIN=1 "$work/bin/shopdesk" 2>"$work/shopdesk.err")" \
  || { cat "$work/shopdesk.err"; fail "shopdesk ended with an error"; }
[ "$out" = "login dialog shown" ] || { cat "$work/shopdesk.err"; fail "no login dialog: $out"; }
echo "package $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, installs and starts"
