/*
 * Reads and optionally decodes a file on a worker thread, then hands the result to whoever asks
 * for it. Get starts the worker, which fills an Outcome of its own and touches no field of the
 * request. The getters of the result first call Collect, which moves that Outcome into the request
 * once a later frame has come and the worker is done.
 */
#include "platform/core/UrlRequest.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"

namespace yw {

namespace {
const std::string kEmpty;

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}
}  // namespace

UrlRequest::UrlRequest(const Engine& engine, std::string url)
    : engine_(&engine), url_(std::move(url)), sentFrame_(engine.time().frameCount) {}

// The future stays valid until Collect takes its value, so only an uncollected request can wait
// here.
UrlRequest::~UrlRequest() {
  // A file read still running finishes before its result goes away.
  if (future_.valid()) future_.wait();
}

std::shared_ptr<UrlRequest> UrlRequest::Get(const Engine& engine, std::string url,
                                            Decoder decoder) {
  std::shared_ptr<UrlRequest> r(new UrlRequest(engine, std::move(url)));
  // The worker has its own copies of the URL and decoder. A std::exception, from the decoder for
  // instance, becomes a failed Outcome; otherwise get() would throw it again inside Collect.
  r->future_ = std::async(std::launch::async, [u = r->url_, d = std::move(decoder)] {
    try {
      return Fetch(u, d);
    } catch (const std::exception& e) {
      Outcome o;
      o.result = Result::DataProcessingError;
      o.error = std::string("reading failed: ") + e.what();
      return o;
    }
  });
  return r;
}

UrlRequest::Outcome UrlRequest::Fetch(const std::string& url, const Decoder& decoder) {
  Outcome o;
  std::string path;
  if (StartsWith(url, "file://")) {
    path = url.substr(7);
  } else if (StartsWith(url, "/")) {
    path = url;
  } else if (StartsWith(url, "http://") || StartsWith(url, "https://")) {
    o.result = Result::ConnectionError;
    o.error =
        "Cannot connect to destination host: this build makes no network requests (" + url + ")";
    return o;
  } else {
    o.result = Result::ProtocolError;
    o.error = "Unsupported URL: " + url;
    return o;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    o.result = Result::ConnectionError;
    o.error = "Cannot read " + url + ": " +
              (std::filesystem::exists(path, ec) ? "not a file" : "No such file or directory");
    return o;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    o.result = Result::ConnectionError;
    o.error = "Cannot read " + url + ": " + std::strerror(errno);
    return o;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    o.result = Result::ConnectionError;
    o.error = "Cannot read " + url + ": read error";
    return o;
  }
  o.bytes = ss.str();
  if (decoder) {
    std::string err;
    o.decoded = decoder(o.bytes, err);
    if (!o.decoded) {
      o.result = Result::DataProcessingError;
      o.error = (err.empty() ? std::string("cannot decode") : err) + " (" + url + ")";
      // Keeps the rule that bytes are there only on success, although the file itself was read.
      o.bytes.clear();
      return o;
    }
  }
  o.result = Result::Success;
  return o;
}

// The order of the checks matters: get() empties the future, so collected_ must end later calls
// before the future is touched. A request sent in frame 10 stays in progress throughout frame 10,
// even if the reading has finished.
void UrlRequest::Collect() const {
  if (collected_) return;
  if (engine_->time().frameCount <= sentFrame_) return;  // never in the frame that sent it
  if (engine_->app().lockstepBackground) future_.wait();
  if (future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  outcome_ = future_.get();
  collected_ = true;
}

bool UrlRequest::isDone() const {
  Collect();
  return collected_;
}

UrlRequest::Result UrlRequest::result() const {
  Collect();
  return collected_ ? outcome_.result : Result::InProgress;
}

const std::string& UrlRequest::error() const {
  Collect();
  return collected_ ? outcome_.error : kEmpty;
}

const std::string& UrlRequest::bytes() const {
  Collect();
  return collected_ ? outcome_.bytes : kEmpty;
}

std::shared_ptr<const void> UrlRequest::decoded() const {
  Collect();
  return collected_ ? outcome_.decoded : nullptr;
}

}  // namespace yw
