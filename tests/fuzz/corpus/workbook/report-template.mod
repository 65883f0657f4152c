<?xml version="1.0" encoding="UTF-8"?>
<!--
  Report template of the meter pages (poll, harmonic and start-up reports).
  Written by hand in the workbook format of docs/workbook-format.md.

  The pages load it into a hidden sheet, join the title cell of row 1 over
  five columns and write caption/value pairs, pictures and joined chart titles
  anywhere in columns 1-8 of rows 1-50; so this file joins no cells itself.
  Only the rows a report fills are printed: the empty tail never prints.

  Page: A4 portrait, 0.5 inch left and right, 0.75 inch top and bottom. Eight
  columns of 12 characters (504 points) and 50 rows (a 30-point title row and
  49 rows of 14 points, 716 points) fit one page.
-->
<workbook xmlns="urn:x-meterhost:workbook" version="1">
 <print range="0" left="0.5" top="0.75" right="0.5" bottom="0.75" orientation="1"/>
 <sheet name="报表" cols="8" rows="50" width="12" height="14">
  <!-- every cell: 10-point text in a thin box -->
  <look points="10" borders="15"/>
  <!-- look 1, the title row: large, bold, dark blue, no box -->
  <look points="16" weight="700" color="#1f3c88"/>
  <height row="1" value="30"/>
  <r n="1" looks="1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1"></r>
 </sheet>
</workbook>
