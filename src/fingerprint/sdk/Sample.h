#pragma once

#include "fingerprint/sdk/GreyImage.h"

#include <QImage>

#include <memory>

namespace fpsdk {

struct SampleAnalysis;

// A processed sample: the finger picture at 500 dpi, ready for feature extraction, plus the
// settings of its rendering.
class Sample
{
public:
    Sample() = default;
    explicit Sample(GreyImage image, std::shared_ptr<const SampleAnalysis> analysis = {})
        : m_image(std::move(image)), m_analysis(std::move(analysis))
    {
    }

    bool isEmpty() const { return m_image.isEmpty(); }
    const GreyImage &image() const { return m_image; }
    // The conversion's findings, or null for a sample made otherwise.
    const SampleAnalysis *analysis() const { return m_analysis.get(); }
    static constexpr int kDpi = 500;

    // Picture setting: 1 (and any value but 2) renders the plain grey picture; 2 renders it with
    // its grey range stretched to black..white. Never fails.
    void setPictureSetting(int setting) { m_setting = setting; }
    // Width and height of the rendered picture in pixels; values under 1 or over 4000 are clamped.
    void setPictureWidth(float width) { m_pictureWidth = width; }
    void setPictureHeight(float height) { m_pictureHeight = height; }
    int pictureSetting() const { return m_setting; }

    // The picture scaled to fit the set size (aspect kept, white margins). Null when empty.
    QImage picture() const;

private:
    GreyImage m_image;
    std::shared_ptr<const SampleAnalysis> m_analysis;
    int m_setting = 1;
    float m_pictureWidth = 0;
    float m_pictureHeight = 0;
};

} // namespace fpsdk
