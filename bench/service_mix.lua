-- wrk script: the fifteen picture kinds in turn, each request with a name of its own, so that
-- no cache holds the answer. MIX_NAMES=N in the environment cycles through N names a kind
-- instead, the same in every thread (a cache warms to them).
local heads = {
  "/jk/toutu.php?id=&name=", "/fll/toutu.php?id=&name=", "/bsj/toutu.php?id=&name=",
  "/bc/toutu.php?id=&name=", "/bb/toutu.php?id=1&name=", "/bb/toutu.php?id=&name=",
  "/zb/ly/toutu.php?id=2&name=", "/918/w.php?username=", "/zb/ym/toutu.php?id=3&name=",
  "/php/watermark/airlin.php?str=", "/zb/fc/toutu.php?id=4&name=", "/zb/fc/toutu.php?id=5&name=",
  "/paper/award/img.php?txt1=txt1-2&txt2=", "/fcz/toutu.php?id=&name=1&name=", "/wjj/toutu.php?id=&name=3&name=",
}
local names = tonumber(os.getenv("MIX_NAMES") or "0")
local threads = 0
local run = tostring(os.time())

function setup(thread)
  threads = threads + 1
  thread:set("tid", threads)
end

local counter = 0
function request()
  counter = counter + 1
  local head = heads[(counter % #heads) + 1]
  local name
  if names > 0 then
    name = "%E7%94%A8%E6%88%B7" .. (math.floor(counter / #heads) % names)
  else
    name = "%E7%94%A8%E6%88%B7" .. run .. "-" .. tid .. "-" .. counter
  end
  return wrk.format("GET", head .. name)
end
