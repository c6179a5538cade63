# Script mode: plants every form of platform query PlatformBranches.cmake must catch on a made-up
# tree, beside the look-alikes it must leave alone, and checks that the guard fails naming exactly
# the planted lines, in order.
#   cmake -DGUARD=<PlatformBranches.cmake> -DWORK=<empty folder of this test> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

file(WRITE "${WORK}/core/Planted.cpp" [=[
// Planted: each line below asks which platform runs.
return qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("offscreen"));
if (QGuiApplication::platformName() == QLatin1String("minimal"))
const bool headless = qApp->platformName ().isEmpty();
auto* native = QGuiApplication::platformNativeInterface();
if (env.value(name).toLower() == QStringLiteral("OffScreen"))
const char* spec = "offscreen:size=800x600";
if (runsWithoutScreen())
return namesNoScreenPlatform (name);
]=])
file(WRITE "${WORK}/core/LookAlike.cpp" [=[
// Offscreen runs used to skip this; QT_QPA_PLATFORM is read by the sound device only.
QOffscreenSurface surface;
stage("offscreen-surface-ok");
const QString preset = QStringLiteral("minimal");
const bool runsWithoutScreenSaver = false;
 * a block comment naming platformName() and "offscreen"
]=])
# A place that needs a screen, allowed by name.
file(WRITE "${WORK}/ui/Compositing.cpp" [=[
const QString platform = QGuiApplication::platformName();
]=])
# Tests choose their platform.
file(WRITE "${WORK}/core/tests/PlantedTest.cpp" [=[
qputenv("QT_QPA_PLATFORM", "offscreen");
]=])

execute_process(COMMAND ${CMAKE_COMMAND} "-DROOTS=${WORK}" -DALLOWED=ui/Compositing.cpp -P "${GUARD}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "The guard passed a tree with planted platform queries:\n${_out}${_err}")
endif()
string(FIND "${_err}" "Without a screen" _end)
string(SUBSTRING "${_err}" 0 ${_end} _report)

set(_expected [=[
These sources ask which Qt platform runs outside the places that need a screen:
  core/Planted.cpp: return qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("offscreen"));
  core/Planted.cpp: if (QGuiApplication::platformName() == QLatin1String("minimal"))
  core/Planted.cpp: const bool headless = qApp->platformName ().isEmpty();
  core/Planted.cpp: auto* native = QGuiApplication::platformNativeInterface();
  core/Planted.cpp: if (env.value(name).toLower() == QStringLiteral("OffScreen"))
  core/Planted.cpp: const char* spec = "offscreen:size=800x600";
  core/Planted.cpp: if (runsWithoutScreen())
  core/Planted.cpp: return namesNoScreenPlatform (name);
]=])
if(NOT _report STREQUAL _expected)
  message(FATAL_ERROR "The guard's report differs.\n--- expected\n${_expected}--- reported\n${_report}")
endif()
file(REMOVE_RECURSE "${WORK}")
