#!/usr/bin/env python3
"""A fake PostgreSQL server on loopback that asks every client for a cleartext
password, for the tests that check that the kiosk never sends it.

    fake_pg_server.py RECEIVED_FILE [CERT KEY]

Prints its port, then serves connections until its input closes. With CERT and
KEY it accepts TLS (answers "S" to a TLS request); without, it declines TLS.
Everything a client sends after the password request is appended to
RECEIVED_FILE."""
import select
import socket
import ssl
import struct
import sys
import threading

TLS_REQUEST = 80877103


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_startup(conn):
    length = struct.unpack("!I", read_exactly(conn, 4))[0]
    return read_exactly(conn, length - 4)


def serve(conn, context, received_file):
    conn.settimeout(5)
    try:
        body = read_startup(conn)
        if struct.unpack("!I", body[:4])[0] == TLS_REQUEST:
            if context is None:
                conn.sendall(b"N")
            else:
                conn.sendall(b"S")
                conn = context.wrap_socket(conn, server_side=True)
            body = read_startup(conn)
        # AuthenticationCleartextPassword
        conn.sendall(b"R" + struct.pack("!II", 8, 3))
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            with open(received_file, "ab") as out:
                out.write(chunk)
    except (EOFError, OSError, ssl.SSLError):
        pass
    finally:
        conn.close()


def main():
    received_file = sys.argv[1]
    context = None
    if len(sys.argv) == 4:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
    open(received_file, "wb").close()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        ready, _, _ = select.select([listener, sys.stdin], [], [])
        if sys.stdin in ready:
            if not sys.stdin.buffer.read1(1):
                return
        if listener in ready:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(conn, context, received_file), daemon=True).start()


if __name__ == "__main__":
    main()
