# Script mode: plants on a made-up engine-ffi what the boundary check must refuse (a driver in a
# file named like an export, a free function and a type outside the anonymous namespace, a
# member defined out of line, a type with behaviour hidden in an export's body, a file with no
# export, a header the frame does not list) beside exports and a frame it must let through, and
# checks that the check fails naming exactly the planted definitions, file by file.
#   cmake -DCHECK=<FfiBoundary.cmake> -DWORK=<empty folder of this test> -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(_src ${WORK}/src)

file(WRITE "${WORK}/quorvane_engine.h" [=[
typedef struct QuorvaneThing QuorvaneThing;
int quorvane_ping(void);
int quorvane_pong(int x);
QuorvaneThing* quorvane_thing_new(void);
void quorvane_thing_free(QuorvaneThing* thing);
int quorvane_spin(void);
]=])
# The frame: a header declaring its helpers and a type of its own with behaviour, and the source
# that defines them.
file(WRITE "${_src}/ffi_frame.h" [=[
#pragma once
namespace quorvane_engine_ffi::frame {
void set_last_error(const char* text);
class Failure {
public:
    void set(int code) { code_ = code; }
private:
    int code_ = 0;
};
} // namespace quorvane_engine_ffi::frame
]=])
file(WRITE "${_src}/ffi_frame.cpp" [=[
#include "ffi_frame.h"
namespace quorvane_engine_ffi::frame {
namespace {
struct Slot {
    ~Slot() {}
};
} // namespace
void set_last_error(const char* text) { (void)text; }
} // namespace quorvane_engine_ffi::frame
]=])
# Exports with what an export may hold: helpers and plain records in the anonymous namespace, the
# opaque handle with its destructor, a frame helper, literals and comments that look like code.
file(WRITE "${_src}/good_exports.cpp" [=[
#include "ffi_frame.h"
#define QUORVANE_FAKE(x) struct x { void run() {} };
namespace {
// struct Driver { void run() { loop(); } };
/* class Queue { bool send() { return true; } }; */
struct Row {
    int value = 0;
    Row() = default;
    explicit Row(int v) : value(v) {}
    bool operator==(const Row&) const = default;
};
const char* kDocument = R"({"struct": {"void run() {": 1}})";
const char kBrace = '{';
const auto kTwice = [](int x) { return 2 * x; };
int helper(Row r) { return kTwice(r.value) + (kDocument[0] == kBrace ? 1 : 0); }
} // namespace
struct QuorvaneThing {
    int* owned = nullptr;
    ~QuorvaneThing() { delete owned; }
};
extern "C" int quorvane_ping(void) {
    quorvane_engine_ffi::frame::set_last_error("{ not a scope }");
    return helper(Row(1));
}
extern "C" {
int quorvane_pong(int x) {
    const auto local = [&] { return x; };
    return local();
}
QuorvaneThing* quorvane_thing_new(void) { return new QuorvaneThing; }
void quorvane_thing_free(QuorvaneThing* thing) { delete thing; }
}
]=])
# Planted.
file(WRITE "${_src}/driver_exports.cpp" [=[
namespace {
class Driver {
public:
    explicit Driver(int plant) : plant_(plant) {}
    ~Driver() {}
    void run() { while (step()) {} }
    bool step() { return --plant_ > 0; }
private:
    int plant_;
};
} // namespace
extern "C" int quorvane_spin(void) {
    Driver d(3);
    d.run();
    return 0;
}
]=])
file(WRITE "${_src}/outside_exports.cpp" [=[
namespace quorvane_engine_ffi::drivers {
struct Plan {
    int legs = 0;
};
void start_driver(Plan& p) { ++p.legs; }
} // namespace quorvane_engine_ffi::drivers
namespace {
struct Plant {
    void connect();
};
} // namespace
void Plant::connect() {}
extern "C" int quorvane_spin(void) { return 1; }
]=])
file(WRITE "${_src}/hidden_exports.cpp" [=[
extern "C" int quorvane_spin(void) {
    struct Loop {
        int turns = 0;
        void spin() { ++turns; }
    } loop;
    loop.spin();
    return loop.turns;
}
]=])
file(WRITE "${_src}/nothing_exports.cpp" [=[
namespace {
int unused() { return 0; }
} // namespace
]=])
file(WRITE "${_src}/plant_queue.h" [=[
#pragma once
]=])

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES=${_src} -DHEADER=${WORK}/quorvane_engine.h
                        -DFRAME=ffi_frame.cpp,ffi_frame.h -P "${CHECK}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "The boundary check passed a folder with planted drivers:\n${_out}${_err}")
endif()
set(_expected [=[
    driver_exports.cpp: gives Driver behaviour of its own (run, step)
    hidden_exports.cpp: gives Loop behaviour of its own (spin)
    nothing_exports.cpp: defines no export of quorvane_engine.h
    outside_exports.cpp: defines start_driver, neither an export nor a helper the frame declares
    outside_exports.cpp: defines Plant::connect, neither an export nor a helper the frame declares
    outside_exports.cpp: defines the type Plan outside its anonymous namespace
    plant_queue.h: neither an export nor a part of their frame
]=])
# The report as CMake prints it: two blanks more before each line, and no line wrapped.
string(REGEX MATCHALL "\n    [a-z_]+\\.(cpp|h): [^\n]*" _lines "${_err}")
string(REPLACE ";" "" _report "${_lines}")
string(REGEX REPLACE "^\n" "" _report "${_report}")
if(NOT "${_report}\n" STREQUAL "${_expected}")
  message(FATAL_ERROR "The boundary check's report differs.\n--- expected\n${_expected}--- reported\n${_report}\n"
                      "--- whole output\n${_err}")
endif()
file(REMOVE_RECURSE "${WORK}")
