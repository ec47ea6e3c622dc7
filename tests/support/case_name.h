// Table-driven suites are named after their cases, so that a test's name
// (in the test list and in every report) says which case it runs rather
// than showing the case's raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The name generator of a suite whose cases carry their own `name`.
inline constexpr auto case_name = [](const auto &info) { return std::string(info.param.name); };
