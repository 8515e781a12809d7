/*
 * Runs one table of exception pointers through DescribeFailure and FailureText, holding the
 * number, the bare message and the full line told for each failure to agree.
 */
#include "clb/core/failure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "clb/core/errors.h"

namespace clb {
namespace {

// A failure of a kind of its own, told by its message as a property file's failure is.
struct FileFailure : std::exception {
  const char* what() const noexcept override { return "cannot read settings.json: it is empty"; }
};

struct Case {
  const char* name;
  // May be null, as in the last row; std::rethrow_exception requires a non-null pointer, so code
  // that rethrows must test for it first.
  std::exception_ptr thrown;
  std::optional<int> number;
  const char* text;
};

TEST(FailureText, TellsEveryKindOfFailureOnOneLine) {
  // std::bad_alloc is expected to carry number 7 though it is no RuntimeError; the thrown 42 has
  // no what() to read, so it shares its words with null.
  const Case table[] = {
      {"standard message", std::make_exception_ptr(RuntimeError(kSubscriptOutOfRange)),
       kSubscriptOutOfRange, "run-time error 9: Subscript out of range"},
      {"host's message", std::make_exception_ptr(RuntimeError(kFileNotFound, "File not found: x")),
       kFileNotFound, "run-time error 53: File not found: x"},
      {"exception of its own", std::make_exception_ptr(FileFailure()), std::nullopt,
       "cannot read settings.json: it is empty"},
      {"library exception", std::make_exception_ptr(std::invalid_argument("stoi")), std::nullopt,
       "stoi"},
      {"out of memory", std::make_exception_ptr(std::bad_alloc()), kOutOfMemory,
       "run-time error 7: Out of memory"},
      {"not an exception", std::make_exception_ptr(42), std::nullopt, "an unknown failure"},
      {"nothing thrown", nullptr, std::nullopt, "an unknown failure"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const Failure failure = DescribeFailure(row.thrown);
    // An empty optional equals only another empty one, so a number given to an unnumbered failure
    // fails here.
    EXPECT_EQ(failure.ErrorNumber, row.number);
    EXPECT_EQ(FailureText(row.thrown), row.text);
    // The message alone is what the number is told beside.
    EXPECT_TRUE(std::string(row.text).ends_with(failure.Message)) << failure.Message;
  }
}

}  // namespace
}  // namespace clb
