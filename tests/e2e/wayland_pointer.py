"""A pointer for a headless wlroots compositor, which has no input devices of its own: a
virtual pointer (wlr-virtual-pointer-unstable-v1) made by a minimal Wayland client written
straight to the wire protocol, so no binding or tool is needed. While it lives, the seat has a
pointer, so clients such as a bar get real enter, motion and button events.
"""
import os
import socket
import struct
import time

BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
MANAGER = "zwlr_virtual_pointer_manager_v1"


class WaylandError(Exception):
    pass


class VirtualPointer:
    DISPLAY, REGISTRY = 1, 2

    def __init__(self, socket_path, width, height):
        """Connects to the compositor at `socket_path`, whose layout is `width` x `height`."""
        self.extent = (width, height)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(socket_path)
        self.buffer = b""
        self.next_id = 3
        self.globals = {}
        self.send(self.DISPLAY, 1, self.uint(self.REGISTRY))  # wl_display.get_registry
        self.roundtrip()
        if MANAGER not in self.globals:
            self.sock.close()
            raise WaylandError("the compositor offers no %s" % MANAGER)
        name, _version = self.globals[MANAGER]
        manager = self.new_id()
        # wl_registry.bind with an untyped new id: name, interface, version, id.
        self.send(self.REGISTRY, 0, self.uint(name) + self.string(MANAGER) + self.uint(1)
                  + self.uint(manager))
        self.pointer = self.new_id()
        self.send(manager, 0, self.uint(0) + self.uint(self.pointer))  # any seat: the default
        self.roundtrip()

    def close(self):
        self.sock.close()

    # The wire: little-endian words; a header of object id and (size << 16 | opcode).
    @staticmethod
    def uint(v):
        return struct.pack("<I", v)

    @staticmethod
    def string(s):
        data = s.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, args=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(args)) << 16 | opcode) + args)

    def events(self):
        """Reads what has come: (object, opcode, argument bytes) each."""
        while len(self.buffer) < 8 or len(self.buffer) < struct.unpack_from("<I", self.buffer, 4)[0] >> 16:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise WaylandError("the compositor closed the connection")
            self.buffer += chunk
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if len(self.buffer) < size:
                break
            yield obj, word & 0xFFFF, self.buffer[8:size]
            self.buffer = self.buffer[size:]

    def roundtrip(self):
        """Returns once the compositor has handled every request sent before (wl_display.sync)."""
        callback = self.new_id()
        self.send(self.DISPLAY, 0, self.uint(callback))
        while True:
            for obj, opcode, args in self.events():
                if obj == self.DISPLAY and opcode == 0:
                    _obj, code, length = struct.unpack_from("<III", args)
                    raise WaylandError("protocol error %d: %s" % (code, args[12:12 + length - 1]))
                if obj == self.REGISTRY and opcode == 0:
                    name, length = struct.unpack_from("<II", args)
                    interface = args[8:8 + length - 1].decode()
                    version = struct.unpack_from("<I", args, 8 + length + (-length % 4))[0]
                    self.globals[interface] = (name, version)
                if obj == callback and opcode == 0:
                    return

    def stamp(self):
        return self.uint(int(time.monotonic() * 1000) & 0xFFFFFFFF)

    def move(self, x, y):
        w, h = self.extent
        self.send(self.pointer, 1, self.stamp() + b"".join(map(self.uint, (x, y, w, h))))
        self.send(self.pointer, 4, self.stamp())  # frame
        self.roundtrip()

    def click(self, x, y, button=BTN_LEFT):
        """A press and a release at (x, y) of the layout; returns once the compositor has
        handled them."""
        self.move(x, y)
        for state in (1, 0):
            self.send(self.pointer, 2, self.stamp() + self.uint(button) + self.uint(state))
            self.send(self.pointer, 4, self.stamp())
        self.roundtrip()


def socket_path():
    display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    if os.path.isabs(display):
        return display
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], display)
