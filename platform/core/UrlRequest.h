#pragma once
// URL requests: read a file named by a URL on a worker thread while frames go
// on. A request never completes in the frame that sent it: its result shows
// from the first frame after both the reading has finished and a frame has
// begun, so a waiting routine always resumes on a later frame.
//
// URLs: "file://" + absolute path (the streaming-assets URL off Android) or a
// plain absolute path. Network URLs ("http://", "https://") are not fetched:
// the request ends with a connection error, as it would with no network. Any
// other scheme is a protocol error. A missing or unreadable file ends with a
// connection error naming the file. Nothing throws and nothing blocks a frame.
//
// An optional decoder runs on the worker after the bytes arrive (a PNG into a
// texture); when it reports an error the request ends with a data-processing
// error and that text.
//
// With the application's lockstep switch on (headless runs), a request sent
// in frame N is finished, waiting if need be, when frame N+1 asks: runs then
// repeat frame for frame.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace yw {

class Engine;

class UrlRequest {
 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
  // Turns the bytes into the decoded value (or null with an error text).
  using Decoder =
      std::function<std::shared_ptr<const void>(const std::string& bytes, std::string& error)>;

  // The engine's frame count decides "a later frame"; the engine must outlive
  // the request.
  static std::shared_ptr<UrlRequest> Get(const Engine& engine, std::string url,
                                         Decoder decoder = nullptr);
  ~UrlRequest();
  UrlRequest(const UrlRequest&) = delete;
  UrlRequest& operator=(const UrlRequest&) = delete;

  const std::string& url() const { return url_; }
  // True from the first later frame after the reading finished.
  bool isDone() const;
  Result result() const;
  bool succeeded() const { return result() == Result::Success; }
  // Why the request failed; "" while in progress or on success.
  const std::string& error() const;
  // The file's bytes (empty unless it succeeded).
  const std::string& bytes() const;
  // The decoder's value, or null.
  std::shared_ptr<const void> decoded() const;
  template <class T>
  std::shared_ptr<const T> decodedAs() const {
    return std::static_pointer_cast<const T>(decoded());
  }

 private:
  struct Outcome {
    Result result = Result::InProgress;
    std::string error, bytes;
    std::shared_ptr<const void> decoded;
  };
  UrlRequest(const Engine& engine, std::string url);
  static Outcome Fetch(const std::string& url, const Decoder& decoder);
  void Collect() const;

  const Engine* engine_;
  std::string url_;
  int64_t sentFrame_;
  mutable std::future<Outcome> future_;
  mutable Outcome outcome_;
  mutable bool collected_ = false;
};

}  // namespace yw
