#!/usr/bin/env python3
"""Writes the fuzz targets' starting corpus: real-looking Joy-Con reports, replies and flash blocks,
laid out the way each target reads its input (see the target's header comment)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    path = os.path.join(HERE, "Corpus", target, name)
    with open(path, "wb") as f:
        f.write(bytes(data))


def stick(x, y):
    return [x & 0xFF, ((x >> 8) & 0x0F) | ((y & 0x0F) << 4), (y >> 4) & 0xFF]


def header(report_id, buttons=(0, 0, 0), left=(0x800, 0x800), right=(0x800, 0x800), status=0x8E, timer=0x42):
    return [report_id, timer, status, buttons[0], buttons[1], buttons[2]] + stick(*left) + stick(*right) + [0x0C]


def full_report(accel=(0, 0, 4096), gyro=(0, 0, 0), **kw):
    sample = list(struct.pack("<6h", *accel, *gyro))
    return header(0x30, **kw) + sample * 3


def reply(subcommand, data, ack=0x80, **kw):
    r = header(0x21, **kw) + [ack, subcommand] + list(data)
    return r + [0] * (49 - len(r)) if len(r) < 49 else r


DEVICE_INFO = [0x04, 0x00, 0x02, 0x02, 0x98, 0xB6, 0xE9, 0x12, 0x34, 0x56, 0x01, 0x01]
IMU_BLOCK = list(struct.pack("<12h", 0, 0, 0, 0x4000, 0x4000, 0x4000, 0, 0, 0, 0x343B, 0x343B, 0x343B))
STICK_BLOCK = [0xFF] * 9 + [0x00, 0x08, 0x80, 0x00, 0x06, 0x60, 0x00, 0x06, 0x60]
FLASH = {0x6020: IMU_BLOCK, 0x603D: STICK_BLOCK, 0x6080: [0x50, 0xFD, 0, 0, 0xC6, 0x0F],
         0x6086: [0x0F, 0x30, 0x61, 0x96, 0x30, 0xF3, 0xD4, 0x14, 0x54, 0x41, 0x15, 0x54, 0xC7, 0x79, 0x9C, 0x33, 0x36, 0x63],
         0x8010: [0xFF] * 22, 0x8026: [0xFF] * 26}


def flash_reply(address, length):
    echo = list(struct.pack("<I", address)) + [length]
    return reply(0x10, echo + FLASH[address][:length], ack=0x90)


# ---- report parser: two calibrations (stick words, then twelve IMU words), then length-prefixed reports
def calibration(x=(0x200, 0x800, 0xE00), y=(0x200, 0x800, 0xE00), imu=(0,) * 12):
    return list(struct.pack("<6H", *x, *y)) + list(struct.pack("<12h", *imu))


def framed(*reports):
    out = []
    for r in reports:
        out += [len(r) - 1] + r
    return out


factory = calibration() + calibration()
write("FuzzReportParser", "full_reports", factory + framed(
    full_report(), full_report(buttons=(0x08, 0x00, 0x01)), full_report(buttons=(0x04, 0x09, 0x01), right=(0xE00, 0x200)),
    full_report(buttons=(0, 0, 0))))
write("FuzzReportParser", "device_info_reply", factory + framed(reply(0x02, DEVICE_INFO, ack=0x82), reply(0x30, [], ack=0x80)[:15]))
write("FuzzReportParser", "simple_and_short", factory + framed(header(0x31), full_report()[:13], [0x3F, 0x00], full_report()))
write("FuzzReportParser", "flash_reply", factory + framed(flash_reply(0x6020, 24), reply(0x48, [], ack=0x00)))
write("FuzzReportParser", "erased_calibration", calibration((0, 0xFFF, 0x1FFE), (0, 0xFFF, 0x1FFE), (-1,) * 12) * 2
      + framed(full_report(left=(0xFFF, 0), right=(0, 0xFFF))))


# ---- set-up: one control byte per write (0: written), per read an outcome and its bytes
def ok_write():
    return [0x00]


def read_report(r, longest=64):
    return [0x04, (len(r) - 1) % longest] + r + [0x02]


def read_flash_echo(address, length):
    count = 20 + length
    hdr = header(0x21)[1:13]
    return [0x03, count - 20] + hdr + FLASH[address][:length] + [0x01]


BLOCKS = [(0x6020, 24), (0x603D, 18), (0x6080, 6), (0x6086, 18), (0x8010, 22), (0x8026, 26)]


def setup_session(flash_read):
    out = []
    for sub in (0x48, 0x40, 0x03):
        out += ok_write() + read_report(reply(sub, []))
    for address, length in BLOCKS:
        out += ok_write() + flash_read(address, length)
    out += read_report(full_report(buttons=(0x02, 0, 0)))
    out += ok_write() + read_report(reply(0x30, []))
    return out


write("FuzzJoyconSetup", "answering_joycon", setup_session(read_flash_echo))
write("FuzzJoyconSetup", "answering_joycon_raw_replies",
      setup_session(lambda a, l: read_report(flash_reply(a, l), 256)))
write("FuzzJoyconSetup", "streaming_before_replies",
      setup_session(lambda a, l: read_report(full_report(), 256) + ok_write() + read_flash_echo(a, l)))
write("FuzzJoyconSetup", "nacking_joycon", [0x00] + read_report(reply(0x48, [], ack=0x00)) + [0xF5, 0x02] * 8)
write("FuzzJoyconSetup", "silent_joycon", [0x00, 0x00])


# ---- rumble player: a sequence (count, then value, slot, end-time bits per step), then operations
def sequence(*steps):
    out = [len(steps)]
    for value, slot, end in steps:
        out += list(struct.pack("<iif", value, slot, end))
    return out


def updates(choice, count):
    return [24, choice] * count  # operation 24: one player update with Common[choice % 7]


GREETING = sequence((100, 1, 0.2), (10, 3, 1.0))
write("FuzzRumblePlayer", "greeting", GREETING + updates(2, 50))
write("FuzzRumblePlayer", "play_joycon_rumble", sequence((150, 1, 2.0), (10, 3, 1.0)) + updates(4, 12))
write("FuzzRumblePlayer", "clamped_steps", sequence((300, 7, 0.1), (-5, -1, 0.2), (200, 3, 0.3)) + updates(3, 8))
write("FuzzRumblePlayer", "nan_end_time", sequence((1, 1, float("nan"))) + updates(5, 6) + [200] + list(struct.pack("<f", float("inf"))))
write("FuzzRumblePlayer", "replaced_and_booped", GREETING + updates(2, 3) + [0] + sequence() + updates(0, 2) + [16] + updates(4, 4))
