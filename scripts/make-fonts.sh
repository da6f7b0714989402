#!/usr/bin/env bash
# Rebuilds the three embedded TrueType fonts in resources/fonts from the
# fontsource npm packages (latin subset): Syne 600, Archivo Narrow 600 and
# IBM Plex Mono 400. Needs npm and Debian's python3-fonttools and python3-brotli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
npm init -y >/dev/null
npm install --no-audit --no-fund @fontsource/syne @fontsource/archivo-narrow @fontsource/ibm-plex-mono >/dev/null
out="$root/resources/fonts"
mkdir -p "$out"
convert_font() {
    /usr/bin/python3 -m fontTools.ttLib.woff2 decompress -o "$out/$2" "node_modules/@fontsource/$1"
}
convert_font syne/files/syne-latin-600-normal.woff2 Syne-SemiBold.ttf
convert_font archivo-narrow/files/archivo-narrow-latin-600-normal.woff2 ArchivoNarrow-SemiBold.ttf
convert_font ibm-plex-mono/files/ibm-plex-mono-latin-400-normal.woff2 IBMPlexMono-Regular.ttf
for p in syne archivo-narrow ibm-plex-mono; do
    cp "node_modules/@fontsource/$p/LICENSE" "$out/LICENSE-$p.txt"
done
