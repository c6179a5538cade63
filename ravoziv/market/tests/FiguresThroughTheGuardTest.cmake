# Script mode: plants every raw fixed-point figure FiguresThroughTheGuard.cmake must catch on a
# made-up tree, beside the guarded calls and look-alikes it must leave alone, and checks that
# the guard fails naming exactly the planted lines.
#   cmake -DGUARD=<FiguresThroughTheGuard.cmake> -DWORK=<empty folder of this test> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

set(_planted
    [=[const QString a = QString::number(change, 'f', 2)]=]
    [=[cell(x, QString::asprintf("%+.2f%%", pct), colour)]=]
    [=[std::snprintf(buf, sizeof buf, "%s$%.2f", sign, std::fabs(pnl))]=]
    [=[snprintf(buf, sizeof buf, "%*.*f", w, d, v)]=]
    [=[label = tr_("spot %1").arg(spot, 0, 'f', 2)]=]
    [=[text = us.toString(price, 'f', decimals)]=]
    [=[fpText(canvas, QByteArray::number(level.price, 'f', f.p), x, y, font, ink)]=])
set(_lookalikes
    [=[// QString::number(x, 'f', 2) quoted in a comment]=]
    [=[const QString a = numtext::number(change, 'f', 2)]=]
    [=[cell(x, numtext::asprintf("%+.2f%%", pct), colour)]=]
    [=[numtext::format(buf, sizeof buf, "%s$%.2f", sign, std::fabs(pnl))]=]
    [=[label = tr_("%1 at %2").arg(symbol, numtext::number(spot, 'f', 2))]=]
    [=[text = numtext::fixed(us, price, decimals)]=]
    [=[std::snprintf(buf, sizeof buf, "%02d:%02d", h, m)]=]
    [=[const QString n = QString::number(count)]=]
    [=[label = tr_("%1 of %2").arg(done).arg(total)]=])
string(JOIN "\n" _code ${_planted} ${_lookalikes})
file(WRITE "${WORK}/panels/Planted.cpp" "${_code}\n")
# An exact writer that is allowed, the guard's own home and a test hold raw figures of their own.
file(WRITE "${WORK}/journal/Export.cpp" "row << QString::number(price, 'f', 8);\n")
file(WRITE "${WORK}/market/FigureText.cpp" "return QString::number(value, 'f', decimals);\n")
file(WRITE "${WORK}/panels/tests/PlantedTest.cpp" "EXPECT_EQ(t, QString::number(1.5, 'f', 2));\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOTS=${WORK} -DALLOWED=journal/Export.cpp -P ${GUARD}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
string(APPEND _out "${_err}")
if(_rc EQUAL 0)
  message(FATAL_ERROR "The guard passed a tree with raw figures:\n${_out}")
endif()
foreach(_line IN LISTS _planted)
  string(FIND "${_out}" "panels/Planted.cpp: ${_line}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "The guard did not name a planted figure: ${_line}\n${_out}")
  endif()
endforeach()
string(REGEX MATCHALL "Planted.cpp: " _named "${_out}")
list(LENGTH _named _count)
list(LENGTH _planted _expected)
if(NOT _count EQUAL _expected)
  message(FATAL_ERROR "The guard named ${_count} lines, ${_expected} planted:\n${_out}")
endif()
foreach(_other IN ITEMS "Export.cpp" "FigureText.cpp" "PlantedTest.cpp")
  string(FIND "${_out}" "${_other}" _at)
  if(_at GREATER_EQUAL 0)
    message(FATAL_ERROR "The guard named ${_other}, which may write its own figures:\n${_out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
