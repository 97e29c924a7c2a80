// Every test of this program runs under a time limit: one that waits on a
// modal box nobody answers, or in a loop that never ends, fails with a
// message instead of hanging the suite. A box left open for seconds in an
// offscreen test is waiting for an answer the test never gives: it fails the
// test and is closed, so the test goes on to its next check. A test still
// running at the hard limit ends the program with a message.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A box seen open this long, at every look, waits for no one.
constexpr auto kBoxLimit = std::chrono::seconds(5);
// Looks at the open boxes begin once a test has run this long.
constexpr auto kFirstLook = std::chrono::seconds(5);
constexpr auto kTestLimit = std::chrono::seconds(300);

// On the user-interface thread: the box that has been open since the last
// looks is failed and closed.
void LookAtOpenBox() {
  static QPointer<QWidget> seen;
  static Clock::time_point since;
  QWidget* box = QApplication::activeModalWidget();
  if (!box) box = QApplication::activePopupWidget();
  if (!box || !box->isVisible()) {
    seen = nullptr;
    return;
  }
  if (box != seen) {
    seen = box;
    since = Clock::now();
    return;
  }
  if (Clock::now() - since < kBoxLimit) return;
  std::string what = box->windowTitle().toStdString();
  if (auto* m = qobject_cast<QMessageBox*>(box)) what += ": " + m->text().toStdString();
  ADD_FAILURE() << "A modal box waited for an answer the test never gave (" << what << "); it was closed.";
  seen = nullptr;
  if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
  else box->close();
}

class TimeLimit : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo& info) override {
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    {
      std::lock_guard<std::mutex> lock(m_);
      running_ = true;
    }
    watcher_ = std::thread([this] { watch(); });
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    {
      std::lock_guard<std::mutex> lock(m_);
      running_ = false;
    }
    cv_.notify_all();
    if (watcher_.joinable()) watcher_.join();
  }

private:
  void watch() {
    const Clock::time_point start = Clock::now();
    std::unique_lock<std::mutex> lock(m_);
    while (!cv_.wait_for(lock, std::chrono::seconds(1), [this] { return !running_; })) {
      const auto ran = Clock::now() - start;
      if (ran >= kTestLimit) {
        std::fprintf(stderr,
                     "%s ran past its time limit of %lld s: it waits in a loop or on a box nobody answers.\n",
                     name_.c_str(), static_cast<long long>(kTestLimit.count()));
        std::fflush(stderr);
        std::_Exit(1);
      }
      // Posting is safe from this thread; the look runs when the test's
      // event loop (a modal box's own) takes its events.
      if (ran >= kFirstLook)
        if (QCoreApplication* app = QCoreApplication::instance())
          QMetaObject::invokeMethod(app, &LookAtOpenBox, Qt::QueuedConnection);
    }
  }

  std::string name_;
  std::thread watcher_;
  std::mutex m_;
  std::condition_variable cv_;
  bool running_ = false;
};

[[maybe_unused]] const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit);
  return true;
}();

} // namespace
