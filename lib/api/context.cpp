/*
 * Makes, sets up and frees the context handle; the setters store plain fields without a lock, and
 * CallScope reads them when a call starts, so set-up must be finished before threads share a
 * context.
 */
#include <new>

#include "include/vorlo/vorlo.h"
#include "lib/api/handles.h"

extern "C" {

vorlo_status vorlo_context_new(vorlo_context** context) {
  if (context == nullptr) return VORLO_ERROR_ARGUMENT;
  *context = new (std::nothrow) vorlo_context;
  return *context != nullptr ? VORLO_OK : VORLO_ERROR_NO_MEMORY;
}

// NULL is fine here, since deleting a null pointer does nothing.
void vorlo_context_free(vorlo_context* context) { delete context; }

vorlo_status vorlo_context_set_log(vorlo_context* context, vorlo_log_fn log, void* user) {
  if (context == nullptr) return VORLO_ERROR_ARGUMENT;
  context->log = log;
  context->logUser = user;
  return VORLO_OK;
}

vorlo_status vorlo_context_set_threads(vorlo_context* context, unsigned threads) {
  if (context == nullptr) return VORLO_ERROR_ARGUMENT;
  context->threads = threads;
  return VORLO_OK;
}

}  // extern "C"
