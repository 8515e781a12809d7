/*
 * Sorts a captured exception by rethrowing it into typed handlers, then joins number and message
 * into one line.
 */
#include "clb/core/failure.h"

#include <new>

#include "clb/core/errors.h"

namespace clb {
namespace {

constexpr const char* kUnknown = "an unknown failure";

}  // namespace

Failure DescribeFailure(std::exception_ptr thrown) {
  if (!thrown) return {std::nullopt, kUnknown};
  try {
    // Handlers are tried in order: RuntimeError derives from std::exception, so it must come
    // before that handler or its number would be lost.
    std::rethrow_exception(thrown);
  } catch (const RuntimeError& e) {
    return {e.Number(), e.what()};
  } catch (const std::bad_alloc&) {
    return {kOutOfMemory, StandardMessage(kOutOfMemory)};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  } catch (...) {
    return {std::nullopt, kUnknown};
  }
}

std::string FailureText(std::exception_ptr thrown) {
  const Failure failure = DescribeFailure(thrown);
  if (!failure.ErrorNumber) return failure.Message;
  return "run-time error " + std::to_string(*failure.ErrorNumber) + ": " + failure.Message;
}

}  // namespace clb
