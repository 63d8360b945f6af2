// Which entries of a transfer meet one still in flight: the same path, however its lexical
// form names it, one above or below it; never a neighbour whose name merely starts alike.
#include "common/paths_in_flight.h"

#include <gtest/gtest.h>

namespace {

TEST(PathsInFlight, MeetsTheSamePathAndThoseAboveAndBelow) {
  common::PathsInFlight in_flight;
  in_flight.add("/home/u/photos");
  in_flight.add("/home/u/out/a.txt");
  in_flight.add("C:\\Users\\u\\docs");
  const struct {
    const char* path;
    bool meets;
  } cases[] = {
      {"/home/u/photos", true},
      {"/home/u/photos/2024/x.jpg", true},
      {"/home/u", true},
      {"/", true},
      {"/home/u/out/", true},
      {"//home/u/./photos/../photos//2024", true},
      {"/home/u/out/../out/a.txt", true},
      {"/home/u/x/../photos", true},
      {"/home/u/photos2", false},
      {"/home/u/photo", false},
      {"/home/u/out/a.txt (2)", false},
      {"/home/u/out/b.txt", false},
      {"C:\\Users\\u\\docs\\x", true},
      {"C:\\Users", true},
      {"C:\\Users\\u\\docs2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_flight.meets(c.path), c.meets) << c.path;
  in_flight.clear();
  EXPECT_FALSE(in_flight.meets("/home/u/photos"));
}

}  // namespace
