<?xml version="1.0" encoding="UTF-8"?>
<!--
  Grid template of the single-address patrol page xj.
  Written by hand in the workbook format of docs/workbook-format.md.

  The header row names the columns; the page takes the names of its chart's
  series from it. The page grows the sheet row by row as replies come in and
  puts a picture of its chart under the last row when it saves or prints.

  Page: A4 portrait, 0.5 inch left and right, 0.75 inch top and bottom.
-->
<workbook xmlns="urn:x-meterhost:workbook" version="1">
 <options on="3 4 10 11 18"/>
 <print range="0" left="0.5" top="0.75" right="0.5" bottom="0.75" orientation="1"/>
 <sheet name="巡检" cols="10" rows="13" width="9">
  <look align="2"/>
  <width col="10" value="16"/>
  <r n="0">Ua	Ub	Uc	Ia	Ib	Ic	P	Pf	F	Time</r>
 </sheet>
</workbook>
