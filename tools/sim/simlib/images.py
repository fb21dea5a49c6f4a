"""Small generated pictures: icons for the service menu and the login background."""
import hashlib
import struct


def colour_of(name: str) -> tuple:
    digest = hashlib.md5(name.encode("utf-8")).digest()
    return 60 + digest[0] % 160, 60 + digest[1] % 160, 60 + digest[2] % 160


def make_icon(rgb: tuple, size: int = 16) -> bytes:
    """A .ico file with one 32-bit image: a filled square with a light border."""
    red, green, blue = rgb
    pixels = bytearray()
    for y in range(size):  # rows bottom-up
        for x in range(size):
            edge = x in (0, size - 1) or y in (0, size - 1)
            pixels += bytes((255, 255, 255, 255)) if edge else bytes((blue, green, red, 255))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def make_bitmap(width: int, height: int, top: tuple, bottom: tuple) -> bytes:
    """A 24-bit .bmp with a vertical gradient from top to bottom colour."""
    row_size = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height):  # stored bottom-up
        t = y / max(1, height - 1)
        colour = [round(bottom[i] + (top[i] - bottom[i]) * t) for i in range(3)]
        row = bytes((colour[2], colour[1], colour[0])) * width
        rows.append(row + bytes(row_size - len(row)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    return file_header + info + pixels
