"""The MHTML export as today's Chromium shows it: every row icon of the archive is drawn, not a
broken picture. The page is photographed by headless Chromium and each icon part of the archive
is looked for, pixel by pixel, in the photograph.

Usage: mhtml_icons.py CLI WORK_FOLDER (the lab's hosts are scanned for a list with icons)."""
import email
import pathlib
import struct
import subprocess
import sys
import zlib


def bmp_pixels(data):
    """A 32-bit bottom-up BMP as rows of (r, g, b), top row first."""
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    rows = []
    for y in range(abs(height)):
        at = offset + y * width * 4
        rows.append([(data[at + 4 * x + 2], data[at + 4 * x + 1], data[at + 4 * x]) for x in range(width)])
    return rows[::-1] if height > 0 else rows


def png_pixels(data):
    """An 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), header
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return rows


def found(shot, icon, tolerance=12):
    """True when the icon's pixels stand somewhere in the photograph."""
    h, w = len(icon), len(icon[0])
    first = icon[h // 2][w // 2]
    close = lambda a, b: all(abs(x - y) <= tolerance for x, y in zip(a, b))
    for y in range(len(shot) - h + 1):
        for x in range(len(shot[0]) - w + 1):
            if not close(shot[y + h // 2][x + w // 2], first):
                continue
            if all(close(shot[y + j][x + i], icon[j][i]) for j in range(h) for i in range(w)):
                return True
    return False


def main():
    cli, work = sys.argv[1], pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    profile, page = work / "icons.vtx", work / "icons.mhtml"
    subprocess.run(["ip", "netns", "exec", "vtx-mon", cli, "scan", "--home", str(work / "home"),
                    "--range", "10.199.1.10-10.199.1.13", "--profile", str(profile)],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([cli, "export", "--home", str(work / "home"), "--profile", str(profile),
                    "--format", "mhtml", "--out", str(page)], check=True)
    message = email.message_from_bytes(page.read_bytes())
    icons = [part for part in message.walk() if part.get_content_type() == "image/bmp"]
    assert icons, "the archive holds no icon"
    shot = work / "icons.png"
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--no-first-run", "--force-device-scale-factor=1", "--user-data-dir=%s" % (work / "chromium"),
                    "--window-size=700,260", "--screenshot=%s" % shot, page.as_uri()],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    pixels = png_pixels(shot.read_bytes())
    for part in icons:
        name = part["Content-ID"]
        if not found(pixels, bmp_pixels(part.get_payload(decode=True))):
            sys.exit("FAIL: icon %s is not drawn (see %s)" % (name, shot))
    print("%d icons drawn by Chromium" % len(icons))


if __name__ == "__main__":
    main()
