"""Shared pieces of the quote-source and web-site simulators (server side only)."""
