// Writes a resource file whose bitmap TBMPBROKEN claims 64 x 64 pixels and holds none.
#include <array>
#include <cstdint>

#include "Classes.h"
#include "Resources.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::array<std::uint8_t, 40> header{};
    header[0] = 40;               // info header size
    header[4] = 64;               // width
    header[8] = 64;               // height
    header[12] = 1;               // planes
    header[14] = 24;              // bits per pixel
    Resources::TResourceWriter writer;
    writer.Add(Resources::RT_BITMAP, "TBMPBROKEN", header);
    Classes::TFileStream out(argv[1], Classes::fmCreate);
    out.WriteBuffer(writer.Image().data(), static_cast<std::int64_t>(writer.Image().size()));
    return 0;
}
