#!/usr/bin/env python3
"""The lab's small TCP servers for the port scanner's banner step, each with one behaviour:
  daytime      sends the date and a CR LF, then closes (port 13)
  greeting     an FTP-like "220 Service ready" CR LF, then waits for the client (port 21)
  http-server  answers any request with headers whose last bytes are "Server: Apache (Debian)",
               with no line end after them, then closes
  http-plain   answers any request with headers without a "Server:" line, then closes
  mute         accepts and never says a word
Usage: tcp_peers.py ADDRESS PORT:BEHAVIOUR..."""
import asyncio
import sys
import time


async def read_request(reader):
    try:
        await asyncio.wait_for(reader.readuntil(b"\n\n"), timeout=5)
    except (asyncio.TimeoutError, asyncio.IncompleteReadError, asyncio.LimitOverrunError):
        pass


def handler(behaviour):
    async def serve(reader, writer):
        try:
            if behaviour == "daytime":
                writer.write(time.strftime("%a %b %d %H:%M:%S %Y").encode() + b"\r\n")
            elif behaviour == "greeting":
                writer.write(b"220 Service ready\r\n")
                await writer.drain()
                await reader.read(100)  # until the client closes
            elif behaviour == "http-server":
                await read_request(reader)
                writer.write(b"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n"
                             b"Server: Apache (Debian)")
            elif behaviour == "http-plain":
                await read_request(reader)
                writer.write(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            elif behaviour == "mute":
                await reader.read(100)  # until the client gives up
            await writer.drain()
        except ConnectionError:
            pass
        finally:
            writer.close()
    return serve


async def main(address, specs):
    servers = []
    for spec in specs:
        port, behaviour = spec.split(":")
        servers.append(await asyncio.start_server(handler(behaviour), address, int(port)))
    await asyncio.gather(*(s.serve_forever() for s in servers))


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1], sys.argv[2:]))
