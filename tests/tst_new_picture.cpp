// A load's parts made beside the calling thread, when no thread can start and when a
// part fails. std::thread's starts are refused here by a pthread_create of this test's,
// which the C++ library calls in place of the system's; a sched_getaffinity of its own
// allows two cores at least, since on one the parts are never made beside.
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/colour_list_model.h"
#include "app/controls/picture_view.h"
#include "app/form_main.h"
#include "qt_test_main.h"
#include "window_script.h"

namespace {

std::atomic<bool> refuse_threads{false};
std::atomic<int> refused{0};
// Threads started while this is set fail every large allocation through operator new.
std::atomic<bool> starve_new_threads{false};
thread_local bool starved = false;
constexpr std::size_t kLargeAllocation = 4096;

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* StartMarked(void* start) {
    const Start s = *static_cast<Start*>(start);
    std::free(start);
    starved = true;
    return s.routine(s.argument);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto system_create = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    Dl_info where{};
    // Only std::thread's starts (std::async's), whose routine is the C++ library's; Qt's own go on.
    const bool from_std = ::dladdr(reinterpret_cast<void*>(routine), &where) != 0 && where.dli_fname != nullptr &&
                          std::strstr(where.dli_fname, "libstdc++") != nullptr;
    if (refuse_threads && from_std) {
        ++refused;
        return EAGAIN;  // what a pids limit or RLIMIT_NPROC gives
    }
    if (starve_new_threads && from_std) {
        auto* start = static_cast<Start*>(std::malloc(sizeof(Start)));
        *start = {routine, argument};
        return system_create(thread, attributes, &StartMarked, start);
    }
    return system_create(thread, attributes, routine, argument);
}

extern "C" int sched_getaffinity(pid_t pid, std::size_t size, cpu_set_t* mask) {
    using Get = int (*)(pid_t, std::size_t, cpu_set_t*);
    static const auto system_get = reinterpret_cast<Get>(::dlsym(RTLD_NEXT, "sched_getaffinity"));
    const int result = system_get(pid, size, mask);
    if (result == 0 && size >= sizeof(cpu_set_t)) {
        CPU_SET(0, mask);
        CPU_SET(1, mask);
    }
    return result;
}

void* operator new(std::size_t n) {
    if (starved && n >= kLargeAllocation) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// 16 x 8192, a colour of its own on every row: large enough for the parts' threads,
// and a map of 8192 entries.
pngtest::Bytes ManyColours() {
    return pngtest::MakePng(pngtest::RgbImage(16, 8192, [](std::uint32_t, std::uint32_t y) { return 0x010101u * (y % 200) + (y / 200) * 0x10000u + 7; }));
}

}  // namespace

class TestNewPicture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noThreadCanStart();
    void aFailedPartLeavesTheWindowAsItWas();

private:
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

void TestNewPicture::initTestCase() {
    QVERIFY(dir_.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("Lines"));
    QVERIFY(windowtest::WriteFile(Path("a.png"), windowtest::PictureA()));
    QVERIFY(windowtest::WriteFile(Path("many.png"), ManyColours()));
}

void TestNewPicture::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestNewPicture::cleanup() {
    refuse_threads = false;
    starve_new_threads = false;
    form_.reset();
}

void TestNewPicture::noThreadCanStart() {
    windowtest::BoxWatch boxes;
    form_->OpenFile(Path("many.png"));
    const QStringList entries = windowtest::ListedEntries(form_->ColourItems);
    const QString lines = form_->Lines->toPlainText();
    const QImage mapped = form_->Image2->grab().toImage();
    QCOMPARE(entries.size(), 8192);

    form_->OpenFile(Path("a.png"));
    refuse_threads = true;
    form_->OpenFile(Path("many.png"));
    refuse_threads = false;
    QVERIFY(refused > 0);
    QTest::qWait(50);
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(windowtest::ListedEntries(form_->ColourItems), entries);
    QCOMPARE(form_->Lines->toPlainText(), lines);
    QCOMPARE(form_->Image2->grab().toImage(), mapped);
}

void TestNewPicture::aFailedPartLeavesTheWindowAsItWas() {
    windowtest::BoxWatch boxes;
    form_->OpenFile(Path("a.png"));
    const QStringList entries = windowtest::ListedEntries(form_->ColourItems);
    const QString lines = form_->Lines->toPlainText();
    // The map, collected beside, runs out of memory; the codes, made on this thread, do not.
    starve_new_threads = true;
    form_->OpenFile(Path("many.png"));
    starve_new_threads = false;
    QTRY_COMPARE(boxes.Texts(), QStringList{"Out of memory."});
    QCOMPARE(windowtest::ListedEntries(form_->ColourItems), entries);
    QCOMPARE(form_->Lines->toPlainText(), lines);
    QCOMPARE(form_->Image1->GetPicture().Height(), 2);
    // Still named and watched: the file on screen is a.png.
    QCOMPARE(form_->LoadedFile(), Path("a.png"));
    QCOMPARE(form_->Image1->toolTip(), form_->Image2->toolTip());
}

VANTILE_QTEST_MAIN(TestNewPicture)
#include "tst_new_picture.moc"
