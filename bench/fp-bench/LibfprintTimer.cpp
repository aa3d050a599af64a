/*
 * Times one minutiae detection by libfprint. The pixels are copied into an FpImage before the
 * clock starts; the asynchronous detection then reports through onDetected, which sets the flag
 * the caller waits for.
 */
#include "fp-bench/LibfprintTimer.h"

#include <chrono>
#include <cstring>

extern "C" {
#include <fprint.h>
}

namespace {

struct Done {
    bool finished = false;
    bool ok = false;
};

void onDetected(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *done = static_cast<Done *>(data);
    GError *error = nullptr;
    done->ok = fp_image_detect_minutiae_finish(FP_IMAGE(source), result, &error);
    if (error)
        g_error_free(error);
    done->finished = true;
}

} // namespace

double timeLibfprintDetection(const fpsdk::GreyImage &image)
{
    FpImage *img = fp_image_new(image.width, image.height);
    gsize length = 0;
    // The image owns a buffer of width * height bytes, filled here before detection.
    auto *data = const_cast<guchar *>(fp_image_get_data(img, &length));
    // A buffer smaller than our pixels would be overrun by the copy, so this gives up with a
    // negative time.
    if (length < image.data.size()) {
        g_object_unref(img);
        return -1;
    }
    std::memcpy(data, image.data.data(), image.data.size());
    Done done;
    const auto start = std::chrono::steady_clock::now();
    fp_image_detect_minutiae(img, nullptr, onDetected, &done);
    // The callback arrives through the main context, so it is run here until then. Done lives on
    // this stack and must outlast the callback.
    while (!done.finished)
        g_main_context_iteration(nullptr, TRUE);
    const auto end = std::chrono::steady_clock::now();
    g_object_unref(img);
    return std::chrono::duration<double, std::milli>(end - start).count();
}
