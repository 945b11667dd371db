#pragma once

#include <new>

#include "include/vorlo/vorlo.h"
#include "lib/api/handles.h"
#include "lib/audio/threads.h"
#include "lib/platform/log.h"

namespace vorlo::api {

// What every call of the C API runs inside: the context's log callback
// receives the entries logged on the calling thread (none are printed),
// the context's cap holds for the threads the call starts, and no
// exception crosses into C: running out of memory is a status of its own.
class CallScope {
 public:
  explicit CallScope(const vorlo_context* context) noexcept
      : log_(context != nullptr && context->log != nullptr ? &Forward : nullptr, const_cast<vorlo_context*>(context)),
        threads_(context != nullptr ? context->threads : 0) {}

  template <typename Call>
  vorlo_status Run(Call call) noexcept {
    try {
      return call();
    } catch (const std::bad_alloc&) {
      return VORLO_ERROR_NO_MEMORY;
    } catch (...) {
      return VORLO_ERROR_INTERNAL;
    }
  }

 private:
  static void Forward(void* context, std::string_view entry) noexcept {
    const auto* c = static_cast<const vorlo_context*>(context);
    c->log(c->logUser, entry.data(), entry.size());
  }

  platform::LogToReceiver log_;
  audio::detail::ThreadCap threads_;
};

template <typename Call>
vorlo_status Guarded(const vorlo_context* context, Call call) noexcept {
  return CallScope(context).Run(call);
}

}  // namespace vorlo::api
