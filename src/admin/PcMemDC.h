#pragma once
// Nothing in the program uses the picture classes; they are kept because the system defines them.
#include <QPixmap>
#include <memory>

class QPainter;
class QPaintDevice;

namespace orl {

// An off-screen buffer in the display's own format (a QPixmap). It is made on
// first use, kept while the sizes asked for fit into it, and made again at
// exactly the asked size when they do not.
class PcMemDC {
public:
    PcMemDC() = default;
    ~PcMemDC() { FreeBuffer(); }
    PcMemDC(const PcMemDC&) = delete;
    PcMemDC& operator=(const PcMemDC&) = delete;

    // The buffer to paint into, at least width x height; nullptr when it
    // cannot be made (a side not positive among the causes).
    QPaintDevice* hdc(int width, int height);
    // Copies the buffer onto target; a width or height below 1 stands for
    // the buffer's own.
    void Draw(QPainter& target, int xSrc = 0, int ySrc = 0, int widthSrc = 0, int heightSrc = 0,
              int xDst = 0, int yDst = 0) const;

    int bufferWidth() const { return m_width; }
    int bufferHeight() const { return m_height; }

private:
    bool MakeBuffer(int width, int height);
    void FreeBuffer();

    std::unique_ptr<QPixmap> m_buffer;
    int m_width = 0;
    int m_height = 0;
};

} // namespace orl
