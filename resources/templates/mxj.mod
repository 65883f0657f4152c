<?xml version="1.0" encoding="UTF-8"?>
<!--
  Grid template of the multi-address patrol pages (mxj, mxj1).
  Written by hand in the workbook format of docs/workbook-format.md.

  Column 11 holds the column captions the pages read: rows 1-6 the six of the
  single-phase page, rows 8-17 the ten of the three-phase page. It lies beyond
  the ten columns the sheet shows, so it is never shown, printed or exported.
  The pages set their own widths, counts and header row; what this file adds
  is the look of its sheet: captions and values centred.

  Page: A4 portrait, 0.5 inch left and right, 0.75 inch top and bottom.
-->
<workbook xmlns="urn:x-meterhost:workbook" version="1">
 <options on="3 4 10 11 18"/>
 <display number="0" value="1"/>
 <print range="0" left="0.5" top="0.75" right="0.5" bottom="0.75" orientation="1"/>
 <sheet name="巡检" cols="10" rows="1000000" width="9">
  <look align="2"/>
  <r n="1">										U</r>
  <r n="2">										I</r>
  <r n="3">										P</r>
  <r n="4">										Pf</r>
  <r n="5">										F</r>
  <r n="6">										Time</r>
  <r n="8">										Ua</r>
  <r n="9">										Ub</r>
  <r n="10">										Uc</r>
  <r n="11">										Ia</r>
  <r n="12">										Ib</r>
  <r n="13">										Ic</r>
  <r n="14">										P</r>
  <r n="15">										Pf</r>
  <r n="16">										F</r>
  <r n="17">										Time</r>
 </sheet>
</workbook>
