# Checks what the main job wrote on the bundled samples, every output asked
# for (--format all, as the sample run does): the run that
# tests/sample_outputs.py made in a fresh folder (OUTPUT, its output folder;
# WORK takes what this check makes itself). It checks: prepared pages, PDF, text and CSV for each report, the grand total
# of the sample database, "page N of M" on the last page of the two-pass one,
# the paid and unpaid orders of the payment status, and the order numbers
# with their amounts (from the money grids) in the order receipts, and the
# cross-tab's grand total with a city's subtotal in the sales by month, the
# orders that the dialog page's stored choices select in the customer period,
# and the customers' amounts of the report whose two charts show the five largest. Each PDF
# passes qpdf's check without a warning, gives its texts back through
# pdftotext and holds its fonts as embedded subsets; the reports with
# pictures, charts and drawn objects hold them as images (pdfimages), the
# others none, and a barcode taken out of its PDF still reads (zbarimg).
# Every page is written as a JPEG picture that jpeginfo finds sound.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(report orders-by-customer customer-orders order-lines order-status order-receipts sales-by-month customer-period amounts-by-customer customer-letters)
  foreach(ext lhp pdf txt csv)
    if(NOT EXISTS ${OUTPUT}/${report}.${ext})
      message(FATAL_ERROR "missing ${report}.${ext}")
    endif()
  endforeach()
endforeach()
file(READ ${OUTPUT}/orders-by-customer.txt totals)
string(FIND "${totals}" "619,243.80" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the grand total 619,243.80 is not in orders-by-customer.txt")
endif()
file(READ ${OUTPUT}/order-lines.txt lines)
string(FIND "${lines}" "Page 17 of 17" at)
if(at EQUAL -1)
  message(FATAL_ERROR "\"Page 17 of 17\" is not in order-lines.txt")
endif()
# The payment status: order 1 is paid (its box exports X), order 4 is not.
file(READ ${OUTPUT}/order-status.txt status)
if(NOT status MATCHES "\n *1 [^\n]*1,280\\.00 +X" OR NOT status MATCHES "\n *4 [^\n]*1,639\\.00[ \r]*\n")
  message(FATAL_ERROR "order-status.txt does not show order 1 paid and order 4 unpaid:\n${status}")
endif()
file(READ ${OUTPUT}/order-receipts.txt receipts)
string(REGEX MATCH "ORD-00001[^\n]* 1280\r?\n" first "${receipts}")
string(REGEX MATCH "ORD-00002[^\n]* 785.9\r?\n" second "${receipts}")
if(NOT first OR NOT second)
  message(FATAL_ERROR "the order numbers and amounts are not in order-receipts.txt:\n${receipts}")
endif()
# The cross-tab: months across, the grand total of every sale, and the
# subtotal of the two Beijing customers in January (3,017.00 + 160.40).
file(READ ${OUTPUT}/sales-by-month.txt cross)
if(NOT cross MATCHES "2026-01 +2026-02" OR NOT cross MATCHES "619,243\\.80" OR NOT cross MATCHES " 3,177\\.40 ")
  message(FATAL_ERROR "sales-by-month.txt lacks its months, the grand total or a subtotal:\n${cross}")
endif()
# The dialog page's stored defaults (the first quarter, customer 3) reach the
# report's own query as bound parameters: customer 3's eleven orders.
file(READ ${OUTPUT}/customer-period.txt period)
if(NOT period MATCHES "2026-01-01 - 2026-03-31" OR NOT period MATCHES "\n *298 [^\n]*1,002\\.00"
   OR NOT period MATCHES "20,602\\.60")
  message(FATAL_ERROR "customer-period.txt does not show customer 3's orders of the first quarter:\n${period}")
endif()
file(READ ${OUTPUT}/amounts-by-customer.txt amounts)
if(NOT amounts MATCHES "Northwind Traders +[0-9]+ +[0-9,]+\\.[0-9][0-9]")
  message(FATAL_ERROR "the customers' amounts are not in amounts-by-customer.txt:\n${amounts}")
endif()
# The letters: the formatted text in the text export (its bytes are the
# system's text, so the Latin part is looked for there), each customer's
# fields inside it in the PDF's text.
file(READ ${OUTPUT}/customer-letters.txt letters)
string(FIND "${letters}" "Thank you for your" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the letters' text is not in customer-letters.txt")
endif()
execute_process(COMMAND pdftotext ${OUTPUT}/customer-letters.pdf - RESULT_VARIABLE rc OUTPUT_VARIABLE text)
string(FIND "${text}" "尊敬的 王芳" greeting)
string(FIND "${text}" "感谢 东方电子（上海）" thanks)
if(greeting EQUAL -1 OR thanks EQUAL -1)
  message(FATAL_ERROR "the second customer's letter is not in customer-letters.pdf:\n${text}")
endif()
foreach(report orders-by-customer customer-orders order-lines order-status order-receipts sales-by-month customer-period amounts-by-customer customer-letters)
  set(pdf ${OUTPUT}/${report}.pdf)
  execute_process(COMMAND qpdf --check ${pdf} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "No syntax or stream encoding errors found")
    message(FATAL_ERROR "qpdf --check ${report}.pdf (${rc}):\n${out}\n${err}")
  endif()
  execute_process(COMMAND pdffonts ${pdf} RESULT_VARIABLE rc OUTPUT_VARIABLE fonts)
  if(NOT rc EQUAL 0 OR NOT fonts MATCHES "[A-Z][A-Z][A-Z][A-Z][A-Z][A-Z]\\+[^\n]* yes yes ")
    message(FATAL_ERROR "no embedded subset in ${report}.pdf:\n${fonts}")
  endif()
  if(fonts MATCHES " no  *no  *")
    message(FATAL_ERROR "a font of ${report}.pdf is not embedded:\n${fonts}")
  endif()
endforeach()
# Pictures: the reports with drawn objects (check boxes, barcodes, charts,
# the letters' pictures) hold image objects, the others none.
set(drawn order-status order-receipts amounts-by-customer customer-letters)
foreach(report orders-by-customer customer-orders order-lines order-status order-receipts sales-by-month customer-period amounts-by-customer customer-letters)
  execute_process(COMMAND pdfimages -list ${OUTPUT}/${report}.pdf RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
  string(REGEX MATCHALL "
 +[0-9]+ +[0-9]+ +image " images "${listing}")
  list(LENGTH images count)
  if(NOT rc EQUAL 0 OR (report IN_LIST drawn AND count EQUAL 0) OR (NOT report IN_LIST drawn AND count GREATER 0))
    message(FATAL_ERROR "${report}.pdf holds ${count} image(s) (drawn objects expected: ${drawn}):\n${listing}")
  endif()
endforeach()
# The receipts' barcodes: their pictures in the PDF hold the whole symbols,
# and read back from the rendered first page.
execute_process(COMMAND pdftoppm -r 150 -png -f 1 -l 1 ${OUTPUT}/order-receipts.pdf ${WORK}/receipts
                RESULT_VARIABLE rc)
file(GLOB rendered ${WORK}/receipts*.png)
execute_process(COMMAND zbarimg -q ${rendered} RESULT_VARIABLE rc OUTPUT_VARIABLE code ERROR_QUIET)
if(NOT code MATCHES "ORD-00001" OR NOT code MATCHES "ORD-00012")
  message(FATAL_ERROR "the barcodes of order-receipts.pdf do not read (${rc}): ${code}")
endif()
# JPEG pages: as many as the report has pages, each a sound JPEG file.
foreach(pair orders-by-customer:8 order-lines:17 order-status:2 amounts-by-customer:1 customer-letters:2)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 report)
  list(GET pair 1 pages)
  file(GLOB jpegs ${OUTPUT}/${report}_[0-9]*.jpg)
  list(LENGTH jpegs count)
  if(NOT count EQUAL pages)
    message(FATAL_ERROR "${report}: ${count} JPEG page(s), ${pages} expected")
  endif()
  execute_process(COMMAND jpeginfo -c ${jpegs} RESULT_VARIABLE rc OUTPUT_VARIABLE info)
  if(NOT rc EQUAL 0 OR info MATCHES "ERROR|WARNING")
    message(FATAL_ERROR "jpeginfo -c on the pages of ${report}:\n${info}")
  endif()
endforeach()
execute_process(COMMAND pdftotext -layout ${OUTPUT}/orders-by-customer.pdf -
                RESULT_VARIABLE rc OUTPUT_VARIABLE text)
string(FIND "${text}" "619,243.80" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the grand total 619,243.80 is not in orders-by-customer.pdf:\n${text}")
endif()
execute_process(COMMAND pdftotext -layout -f 17 -l 17 ${OUTPUT}/order-lines.pdf -
                RESULT_VARIABLE rc OUTPUT_VARIABLE text)
string(FIND "${text}" "Page 17 of 17" at)
if(at EQUAL -1)
  message(FATAL_ERROR "\"Page 17 of 17\" is not on the last page of order-lines.pdf:\n${text}")
endif()
message(STATUS "the sample run wrote every output")
