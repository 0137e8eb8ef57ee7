#pragma once
// A screenshot read back as 8-bit RGB rows, for tests that look at what the window drew. Empty
// (0 × 0) when the file cannot be read.
#include <stb_image.h>

#include <filesystem>
#include <vector>

namespace testkit {

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

inline RgbPicture LoadRgbPicture(const std::filesystem::path& file) {
    RgbPicture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (data) {
        p.rgb.assign(data, data + size_t(p.width) * size_t(p.height) * 3);
        stbi_image_free(data);
    }
    return p;
}

} // namespace testkit
