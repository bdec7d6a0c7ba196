# Shared by the scripts that build Debian source packages for MinGW (sourced, not run):
# package installation and deb-src entries copied from the machine's own Debian entries.
# The sourcing script defines log() first.

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive

apt_updated=0
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  log "installing ${missing[*]}"
  if [ $apt_updated -eq 0 ]; then $sudo apt-get update -qq; apt_updated=1; fi
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# --- deb-src entries copied from the machine's own Debian entries ------------------------
# Every enabled "deb" entry whose suite is this release's codename (or codename-updates,
# -security, ...) is copied as "deb-src", with the same URIs, suites, components and
# options. Third-party repositories use other suite names and are left out.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
src_sources=/etc/apt/sources.list.d/qora-deb-src.sources
src_list=/etc/apt/sources.list.d/qora-deb-src.list

derive_deb822() {   # stdin: a deb822 file; stdout: its Debian entries as deb-src
  awk -v codename="$codename" '
    function flush(   i, n, t, s, j, keep, hasdeb, hassrc, suitesok) {
      if (nl == 0) return
      hasdeb = 0; hassrc = 0; suitesok = 0; keep = 1
      n = split(types, t, /[ \t]+/)
      for (i = 1; i <= n; i++) { if (t[i] == "deb") hasdeb = 1; if (t[i] == "deb-src") hassrc = 1 }
      n = split(suites, s, /[ \t]+/)
      for (i = 1; i <= n; i++) if (s[i] == codename || index(s[i], codename "-") == 1) suitesok = 1
      if (tolower(enabled) == "no") keep = 0
      if (hasdeb && !hassrc && suitesok && keep) {
        if (out) print ""
        for (j = 1; j <= nl; j++) {
          if (lines[j] ~ /^Types:/) print "Types: deb-src"; else print lines[j]
        }
        out = 1
      }
      nl = 0; types = ""; suites = ""; enabled = ""
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      lines[++nl] = $0
      if ($0 ~ /^Types:/)   { types = $0;   sub(/^Types:[ \t]*/, "", types) }
      if ($0 ~ /^Suites:/)  { suites = $0;  sub(/^Suites:[ \t]*/, "", suites) }
      if ($0 ~ /^Enabled:/) { enabled = $0; sub(/^Enabled:[ \t]*/, "", enabled); gsub(/[ \t]/, "", enabled) }
    }
    END { flush() }'
}

derive_one_line() {   # stdin: a one-line sources file; stdout: its Debian entries as deb-src
  awk -v codename="$codename" '
    { lines[NR] = $0 }
    $1 == "deb-src" { line = $0; sub(/^[ \t]*deb-src/, "", line); have[line] = 1 }
    END {
      for (i = 1; i <= NR; i++) {
        $0 = lines[i]
        if ($1 != "deb") continue
        rest = $0; sub(/^[ \t]*deb/, "", rest)
        # the suite is the second field after the optional [options] and the URI
        r = rest; sub(/^[ \t]*\[[^]]*\]/, "", r); split(r, f, /[ \t]+/)
        if (f[1] == "") suite = f[3]; else suite = f[2]
        if ((suite == codename || index(suite, codename "-") == 1) && !(rest in have))
          print "deb-src" rest
      }
    }'
}

enable_deb_src() {   # SOURCE-PACKAGE: makes sure apt can fetch it
  [ -n "$codename" ] || { log "no VERSION_CODENAME in /etc/os-release"; exit 1; }
  local f d new822="" newlist="" changed=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_sources" ] || continue
    d=$(derive_deb822 <"$f")
    [ -n "$d" ] && new822+="${new822:+$'\n'}$d"$'\n'
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    d=$(derive_one_line <"$f")
    [ -n "$d" ] && newlist+="$d"$'\n'
  done
  if [ -z "$new822$newlist" ] && [ ! -f "$src_sources" ] && [ ! -f "$src_list" ] &&
     ! apt-cache showsrc "$1" 2>/dev/null | grep -q "^Package: $1\$"; then
    log "no Debian '$codename' entry in the apt sources to derive a deb-src entry from"
    exit 1
  fi
  write_if_changed() {   # CONTENT DEST
    [ -n "$1" ] || return 0
    local content="# deb-src copies of this machine's Debian entries (scripts/deb-src.sh)"$'\n'"$1"
    [ -f "$2" ] && [ "$(cat "$2")"$'\n' = "$content" ] && return 0
    printf '%s' "$content" | $sudo tee "$2" >/dev/null
    $sudo chmod 644 "$2"
    log "wrote $2"
    changed=1
  }
  write_if_changed "$new822" "$src_sources"
  write_if_changed "$newlist" "$src_list"
  if [ $changed -eq 1 ] || ! apt-cache showsrc "$1" 2>/dev/null | grep -q "^Package: $1\$"; then
    log "apt-get update"
    $sudo apt-get update -qq
  fi
}

