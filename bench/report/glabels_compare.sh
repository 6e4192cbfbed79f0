#!/usr/bin/env bash
# Times a label program's batch printer on a 1,000-record merge equivalent to
# report_bench's card (photo, 8 texts, barcode, QR) so the two can be set side
# by side in one run. Installs glabels on demand (it is not a project package).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${1:-$here/../../build/bench/bench/report/report_bench}"
command -v glabels-3-batch >/dev/null || apt-get install -y -q --no-install-recommends glabels xvfb xauth >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gm convert -size 300x360 xc:skyblue "$work/photo.png"
{
  echo "ID,NAME,JOB,FIRM,NAT,BADGE,START,END"
  for i in $(seq 1 1000); do
    echo "$((100000 + i)),Person $i,Accountant,Firm A,Jordan,B$(printf %05d "$i"),20260101,20271231"
  done
} > "$work/data.csv"
ident='a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"'
texts=""
y=2
for f in ID NAME JOB FIRM NAT BADGE START END; do
  texts+="<Object-text $ident x=\"30mm\" y=\"${y}mm\" w=\"50mm\" h=\"5mm\" justify=\"Left\" valign=\"Top\" auto_shrink=\"False\"><Span font_family=\"DejaVu Sans\" font_size=\"7\" font_weight=\"Normal\" font_italic=\"False\" color=\"0x000000ff\"><Field name=\"$f\"/></Span></Object-text>"
  y=$((y + 5))
done
cat > "$work/card.glabels" <<XML
<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="User" part="card" size="Other" width="85.6mm" height="53.98mm" description="card">
    <Label-rectangle id="0" width="85.6mm" height="53.98mm" round="3mm" x_waste="0pt" y_waste="0pt">
      <Markup-margin size="1mm"/>
      <Layout nx="1" ny="1" x0="0pt" y0="0pt" dx="85.6mm" dy="53.98mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-image $ident x="2mm" y="2mm" w="25mm" h="30mm" src="$work/photo.png"/>
    $texts
    <Object-barcode $ident x="2mm" y="40mm" w="40mm" h="10mm" backend="built-in" style="Code39" text="False" checksum="True" color="0x000000ff" field="ID"/>
    <Object-barcode $ident x="60mm" y="30mm" w="20mm" h="20mm" backend="libqrencode" style="IEC18004" text="False" checksum="True" color="0x000000ff" field="NAME"/>
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="$work/data.csv"/>
</Glabels-document>
XML
start=$(date +%s.%N)
xvfb-run -a glabels-3-batch -o "$work/out.pdf" "$work/card.glabels" >/dev/null 2>&1
end=$(date +%s.%N)
echo "glabels-3-batch: 1,000 cards in $(awk "BEGIN {printf \"%.1f\", $end - $start}") s ($(pdfinfo "$work/out.pdf" | awk '/^Pages/ {print $2}') pages)"
[ -x "$bench" ] && "$bench" --benchmark_filter=CardsToPdf
